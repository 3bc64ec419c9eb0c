#pragma once

#include "protocol/Amf3Document.h"

#include <QString>
#include <QVarLengthArray>

namespace protocol {

// The texts of a document as QString, each converted once however often references repeat it.
class Amf3Texts {
public:
    explicit Amf3Texts(const Amf3Document &doc) : m_doc(doc) {}

    QString text(quint32 id) {
        if (id == Amf3Document::kEmptyString)
            return {};
        if (id >= quint32(m_strings.size()))
            m_strings.resize(qsizetype(m_doc.stringCount()));
        QString &s = m_strings[id];
        if (s.isNull())
            s = QString::fromUtf8(m_doc.utf8(id));
        return s;
    }

private:
    const Amf3Document &m_doc;
    QVarLengthArray<QString, 16> m_strings; // by string id, filled on first use
};

} // namespace protocol
