/*
 * Picks one picture file with Qt's file dialog, held within the application's window. The dialog
 * is built on the first open() and reused, so it is connected only once; its slots read m_handlers
 * when they run and thus serve the latest caller. Size and position are worked out anew before
 * each showing. Either a chosen path or a cancellation is passed on, and the file itself is not
 * read here.
 */
#include "DesktopGallery.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>

// The dialog belongs to the window that was active when it was made. If that window has gone, the
// QPointer is null, and the next open() builds a new dialog.
DesktopGallery::~DesktopGallery() {
    delete m_dialog.data();
}

QString DesktopGallery::nameFilter() {
    QStringList patterns;
    // Offers just what Qt can decode on this machine: the formats jpg and png would give "图片
    // (*.jpg *.png)".
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("图片 (%1)").arg(patterns.join(QLatin1Char(' ')));
}

void DesktopGallery::open(Handlers handlers) {
    m_handlers = std::move(handlers);
    if (!m_dialog) {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        m_dialog = new QFileDialog(QApplication::activeWindow(), QStringLiteral("相册"), pictures,
                                   nameFilter());
        m_dialog->setFileMode(QFileDialog::ExistingFile);
        m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
        // Qt's own dialog, so that it can be held inside the phone-sized window.
        m_dialog->setOption(QFileDialog::DontUseNativeDialog);
        // The name field's completion list is a window of its own: it must not outlive
        // the dialog.
        QObject::connect(m_dialog, &QDialog::finished, m_dialog, [this] { hidePopups(); });
        QObject::connect(m_dialog, &QFileDialog::fileSelected, m_dialog, [this](const QString &f) {
            if (m_handlers.delivered)
                m_handlers.delivered(f);
        });
        QObject::connect(m_dialog, &QFileDialog::rejected, m_dialog, [this] {
            if (m_handlers.cancelled)
                m_handlers.cancelled();
        });
    }
    fitInto(QApplication::activeWindow());
    m_dialog->open();
}

void DesktopGallery::fitInto(QWidget *window) {
    // Without an active window the dialog keeps its own size and place.
    if (!window || !m_dialog)
        return;
    const QRect area = window->frameGeometry();
    // A window 480 by 900 gives a height of 900 * 2 / 3 = 600. The floor of 200 keeps the dialog
    // usable in a small window, and boundedTo() below has the last word: in a window 150 wide the
    // 200 is cut to 150.
    const QSize size(qMax(200, area.width() - 2 * kMargin), qMax(200, area.height() * 2 / 3));
    // A larger minimum size would stop resize() from making the dialog as small as asked.
    m_dialog->setMinimumSize(QSize(0, 0));
    m_dialog->resize(size.boundedTo(area.size()));
    // Centred by the size the dialog really took: 440 wide in a window 480 wide at x = 100, it
    // starts at 100 + 40 / 2 = 120.
    m_dialog->move(area.x() + (area.width() - m_dialog->width()) / 2,
                   area.y() + (area.height() - m_dialog->height()) / 2);
}

void DesktopGallery::hidePopups() {
    if (!m_dialog)
        return;
    // findChildren() searches the whole tree, so the completer is found although it sits below the
    // name field.
    for (QCompleter *completer : m_dialog->findChildren<QCompleter *>())
        if (completer->popup())
            completer->popup()->hide();
}
