/*
 * Refills the inherited list from DataManager::classData whenever it is shown. Each entry adds one
 * option, even if its titles are empty, which keeps positions aligned with classData.
 */
#include "SelectClassDialog.h"

#include "OptionText.h"

#include "shell/DataManager.h"

SelectClassDialog::SelectClassDialog() : SelectDialog() {}

void SelectClassDialog::init() {
    QStringList options;
    for (const QJsonValue &entry : DataManager::classData()) {
        const QJsonObject cls = entry.toObject();
        options << OptionText::of(cls.value(QStringLiteral("stitle"))) +
                       OptionText::of(cls.value(QStringLiteral("title")));
    }
    setData(options);
    // The size changed after showDialog centred us.
    setHorizontalCenter();
    setVerticalCenter();
}
