#pragma once

#include "protocol/Amf3Document.h"

#include <QByteArrayView>
#include <QVarLengthArray>
#include <QtGlobal>

namespace protocol {

// How long the text of a dictionary key gets in the QVariant form (Amf3VariantBuilder::keyText:
// texts as they are, numbers in decimal, containers as compact JSON), read from the nodes
// without making the text. The expanded-size estimate counts every key's text; building it
// (a QVariant tree and a JSON document per key) cost more than the whole parse. The answer is
// never below the real length in UTF-16 units; it is exact for texts, integers and booleans,
// and for JSON over ASCII texts, which is what makes nested keys double: escaping doubles
// every quote and backslash of the key inside.
class Amf3KeyTextSize {
public:
    explicit Amf3KeyTextSize(const Amf3Document &doc) : m_doc(doc) {}

    // node must be complete (all its members read).
    qsizetype of(quint32 node);

private:
    // The characters of a JSON text: those escaping leaves as they are, and quotes and
    // backslashes, which it doubles.
    struct Profile {
        qint64 plain = 0;
        qint64 special = 0;
        Profile &operator+=(const Profile &o) {
            plain += o.plain;
            special += o.special;
            return *this;
        }
    };

    // The node as a value inside a JSON container. A container that can be reached again
    // (a key, which its dictionary reaches once more, or a node references share) is worked
    // out once and kept; any other is reached through one of those only, so it is not kept.
    Profile json(quint32 node, bool again = false);
    Profile containerJson(const Amf3Document::Node &n);
    // The node as a member name of the JSON object its dictionary becomes.
    Profile keyJson(quint32 node);
    // The JSON text of a text, XML or byte array node.
    Profile textJson(const Amf3Document::Node &n);
    // A JSON string of these UTF-8 bytes, quotes included.
    static Profile text(QByteArrayView utf8);

    const Amf3Document &m_doc;
    // The kept containers: by node, 1 + where its profile is in m_profiles (0: not kept).
    QVarLengthArray<quint32, 64> m_kept;
    QVarLengthArray<Profile, 16> m_profiles;
};

} // namespace protocol
