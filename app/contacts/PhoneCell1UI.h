#pragma once

#include "toolkit/MiUI.h"

#include <vector>

class MiText;
class PhoneCell2UI;

// One letter group of the directory: the letter, then its rows stacked without gaps.
class PhoneCell1UI : public MiUI {
    Q_OBJECT
public:
    explicit PhoneCell1UI(QGraphicsItem *parent = nullptr);

    void changeTitle(const QString &key);
    QString title() const;
    // Appends a row and grows the group by its height.
    void addList(PhoneCell2UI *row);
    // Empties the group down to its title.
    void clear() override;
    const std::vector<PhoneCell2UI *> &rows() const { return _rows; }

private:
    MiText *_title = nullptr;
    MiUI *_pane = nullptr;
    std::vector<PhoneCell2UI *> _rows;
};
