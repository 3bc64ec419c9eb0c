#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

class Database;
class PictureStore;

// The demo school the server starts with: classes, accounts, pupils with cards and clock-ins,
// absences and leave requests of the current month, notices, articles, albums, cookbooks,
// lesson tables, groups and friends. Created once; a later start finds it and adds nothing.
class DemoData {
public:
    DemoData(Database &db, PictureStore &pictures, QString password);

    // Creates the data unless it exists; false when it could not be written.
    bool createIfMissing();
    // One line per demo account ("teacher1 / 123456 李静 ..."), when this call created them.
    QStringList accounts() const { return m_accounts; }

private:
    void create();
    qint64 addMember(const QString &user, const QString &name, const QString &mobile, int rid,
                     qint64 cid, const QString &role);
    qint64 addPupil(qint64 cid, const QString &name, int sex, const QString &birth,
                    const QString &mobile1, const QString &mobile2, const QStringList &cards);
    QString addPicture(int seed, int scene);
    void createPupils();
    void createAttendance();
    void createNews();
    void createAlbums();
    void createLessons();
    void createRecipes();
    void createSocial();

    Database &m_db;
    PictureStore &m_pictures;
    QString m_password;
    QString m_passwordDigest;
    QStringList m_accounts;
    QHash<QString, qint64> m_members; // by account
    QHash<QString, qint64> m_pupils;  // by name
    QDate m_today;
    qint64 m_now = 0;
};
