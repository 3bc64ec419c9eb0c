#include "DesktopGallery.h"

#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>

DesktopGallery::~DesktopGallery() {
    delete m_dialog.data();
}

QString DesktopGallery::nameFilter() {
    QStringList patterns;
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
        QObject::connect(m_dialog, &QFileDialog::fileSelected, m_dialog, [this](const QString &f) {
            if (m_handlers.delivered)
                m_handlers.delivered(f);
        });
        QObject::connect(m_dialog, &QFileDialog::rejected, m_dialog, [this] {
            if (m_handlers.cancelled)
                m_handlers.cancelled();
        });
    }
    m_dialog->open();
}
