/*
 * Runs SQL through ApiRowReader and checks the JSON written from its rows, the integers it reads
 * and the errors it throws. For single columns the reference is the same statement run through
 * Database, with both results passed through ApiJsonWriter and compared byte for byte. Every case
 * opens its Database in one shared temporary directory and builds the reader on it after open has
 * succeeded. The reader is declared after the Database, so it is destroyed first.
 */
#include "server/ApiJsonWriter.h"
#include "server/ApiRowReader.h"
#include "server/Database.h"
#include "server/DatabaseError.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Rows read from SQLite itself for the JSON answers: each column must write as the value Qt's
// driver reads for it writes, whatever the file holds.
class tst_ApiRowReader : public QObject {
    Q_OBJECT

private slots:
    void columnsWriteAsThroughQtsDriver_data();
    void columnsWriteAsThroughQtsDriver();
    void boundValuesSelectAndStatementsAreKept();
    void failingStatementThrows();

private:
    // Lives as long as the test object, so files written by one case or row are still there for
    // the next.
    QTemporaryDir m_dir;
};

// The expressions are pasted into the statement as SQL, so the quotes and char() calls are worked
// out by SQLite, not by C++.
void tst_ApiRowReader::columnsWriteAsThroughQtsDriver_data() {
    QTest::addColumn<QString>("expression");
    QTest::newRow("NULL") << "NULL";
    QTest::newRow("integer") << "42";
    QTest::newRow("negative integer") << "-9223372036854775808";
    QTest::newRow("real") << "1.25";
    QTest::newRow("whole real") << "3.0";
    QTest::newRow("empty text") << "''";
    QTest::newRow("text to escape") << "'a\"b\\c' || char(1, 9, 10, 31, 127)";
    // In hex the code points are 2028, 1F600 and 10FFFF, the last one Unicode has.
    QTest::newRow("non-ASCII text") << "'张子涵 é' || char(8232, 128512, 1114111)";
    // Reading up to the first zero byte would give just "a"; the column's byte length is needed to
    // see the rest.
    QTest::newRow("text with NUL") << "'a' || char(0) || 'b'";
    // CAST keeps the bytes as they are. ff never occurs in UTF-8, and c0 af is an overlong form of
    // the slash.
    QTest::newRow("invalid UTF-8 text") << "CAST(x'61ff62c0af' AS TEXT)";
    // These bytes would decode to U+D800, which UTF-8 does not allow. The next row ends after two
    // bytes of a three-byte character.
    QTest::newRow("encoded surrogate") << "CAST(x'eda080' AS TEXT)";
    QTest::newRow("truncated sequence") << "CAST(x'61e4b8' AS TEXT)";
    QTest::newRow("blob") << "x'00ff22'";
}

void tst_ApiRowReader::columnsWriteAsThroughQtsDriver() {
    QFETCH(QString, expression);
    Database db;
    QString error;
    QVERIFY2(db.open(m_dir.path(), &error), qPrintable(error));
    // The second column is a fixed 7, so integer() is tried in the same row as write().
    const QString sql = "SELECT " + expression + ", 7";
    QByteArray expected;
    ApiJsonWriter reference(expected);
    reference.beginArray();
    db.forEachRow(sql, {}, [&](const QSqlQuery &q) { reference.value(q.value(0)); });
    reference.endArray();

    ApiRowReader rows(db);
    QByteArray written;
    ApiJsonWriter out(written);
    out.beginArray();
    int count = 0;
    rows.forEachRow(sql, {}, [&](const ApiRowReader::Row &row) {
        row.write(0, out);
        // On failure this returns from the lambda only, before the count goes up, so the count
        // check below fails as well.
        QCOMPARE(row.integer(1), 7);
        ++count;
    });
    out.endArray();
    QCOMPARE(count, 1);
    QCOMPARE(written, expected);
}

void tst_ApiRowReader::boundValuesSelectAndStatementsAreKept() {
    Database db;
    QString error;
    QVERIFY2(db.open(m_dir.path(), &error), qPrintable(error));
    db.execute("CREATE TABLE IF NOT EXISTS t (n INTEGER, s TEXT)");
    // The table may be left from an earlier run of this case in the same directory, so it is
    // emptied before the five rows go in.
    db.execute("DELETE FROM t");
    for (int i = 0; i < 5; ++i)
        db.execute("INSERT INTO t (n, s) VALUES (?, ?)", {i, i % 2 ? QString("odd") : QString()});
    ApiRowReader rows(db);
    // The SQL text is the same in each call, so a kept statement is used again and must take the
    // new values without any left from the call before.
    const auto read = [&](const QVariantList &binds) {
        QList<qint64> out;
        rows.forEachRow("SELECT n FROM t WHERE n >= ? AND s = ? ORDER BY n", binds,
                        [&](const ApiRowReader::Row &row) { out.append(row.integer(0)); });
        return out;
    };
    // Rows 1 and 3 hold "odd"; 0, 2 and 4 were inserted with a null QString, which the next check
    // finds as "".
    QCOMPARE(read({1, QString("odd")}), (QList<qint64>{1, 3}));
    // A null text binds as "", as Database binds it; the kept statement takes new values.
    QCOMPARE(read({2, QString()}), (QList<qint64>{2, 4}));
    // A visit that throws leaves the statement reset: the next read starts afresh.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             rows.forEachRow("SELECT n FROM t", {}, [](const ApiRowReader::Row &) {
                                 throw std::runtime_error("stop");
                             }));
    QCOMPARE(read({0, QString("odd")}), (QList<qint64>{1, 3}));
    // Nothing holds the file: a write goes through.
    QCOMPARE(db.execute("DELETE FROM t WHERE n = 1"), 1);
}

void tst_ApiRowReader::failingStatementThrows() {
    Database db;
    QString error;
    QVERIFY2(db.open(m_dir.path(), &error), qPrintable(error));
    ApiRowReader rows(db);
    // The table does not exist, so the statement fails before any row and the visitor is never
    // called.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, rows.forEachRow("SELECT x FROM nowhere", {},
                                                            [](const ApiRowReader::Row &) {}));
}

QTEST_GUILESS_MAIN(tst_ApiRowReader)
#include "tst_apirowreader.moc"
