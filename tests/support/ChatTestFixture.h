#pragma once

#include "AppFixture.h"
#include "FakePictureSource.h"
#include "ServerFixture.h"

#include <QColor>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class ChatActivity;
class ChatPeer;

// The chat screen's world: the local server, the application started against it with fake
// gallery and camera, and a logged-in user.
//
//     ChatTestFixture f;
//     QVERIFY(f.start("teacher1"));
//     QVERIFY(f.connectChat());              // optional: the chat connection, logged in
//     f.openOneToOne("parent1", "张伟");
class ChatTestFixture {
public:
    ChatTestFixture();
    ~ChatTestFixture();

    // Server, start-up, login user record of the account and its chat history.
    bool start(const QString &account = QStringLiteral("teacher1"));
    // Connects the application's chat socket and waits until the server has logged it in.
    bool connectChat();
    // Connects a second user and waits until the server has logged it in.
    bool connectPeer(ChatPeer &peer);

    AppFixture &app() { return *m_app; }
    ServerFixture &server() { return m_server; }
    FakePictureSource::Pair pictures;
    QJsonObject user;

    ChatActivity *chat() const;
    void openOneToOne(const QString &username, const QString &title);
    void openGroup(int fid, const QString &type, const QString &name);
    // The first class group of the login user: {id, title}.
    QJsonObject classGroup();

    // A PNG file of the given size and colour; its path.
    QString pictureFile(QSize size, QColor color, const QString &name = QStringLiteral("pic"));

private:
    ServerFixture m_server;
    QTemporaryDir m_files;
    std::unique_ptr<AppFixture> m_app;
};
