#pragma once
// The data module: owns the shop's one database connection for the whole run.

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class TdmMain : public QObject {
    Q_OBJECT
public:
    // `path` empty: the shop database beside the program (MyFun::DatabasePath()).
    explicit TdmMain(const QString &path = QString(), QObject *parent = nullptr);
    ~TdmMain() override;

    static TdmMain *instance();
    // The connection this thread works on (the shop's, or the one a UseConnection names); DbError
    // when it is not open.
    static QSqlDatabase db();
    // The name of the connection this thread works on.
    static QString currentName();
    // The connection this thread works on is a PostgreSQL server's.
    static bool currentOnServer();

    // How a connection uses the shop: working in it, or only reading it (the source of a copy
    // or a backup: nothing is written, no journal mode switched, no column added, and a
    // read-only file or folder is accepted).
    enum class Access { ReadWrite, ReadOnly };

    // Opens the database file. On failure returns false and sets connectError() to
    // "连接数据库库失败(" + reason + ")", the text the start-up shows.
    bool ConnectDatabase(Access access = Access::ReadWrite);
    // Opens the shop at `location` under another connection name (a second shop, as the copy
    // between engines needs); the reason when it fails, else empty.
    static QString Open(const QString &location, const QString &connection, Access access = Access::ReadWrite);
    // Gives a shop made by an earlier version of the program what this one relies on, on an
    // open connection (ConnectDatabase does it; a restore does it again for the restored
    // data). The reason when it cannot, else empty.
    static QString UpgradeOlderShop(const QSqlDatabase &db);
    void Disconnect();
    // Closes and removes the connection `connection` of this thread, with its kept statements;
    // nothing when there is none.
    static void Close(const QString &connection);
    bool isConnected() const;
    QString connectError() const { return m_error; }
    // The shop's connection goes to a PostgreSQL server (else a SQLite file, or none).
    static bool onServer() { return s_onServer; }
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    static const QString connectionName;

    // Every statement of this thread, while it lives, runs on the connection `name` (already
    // open, added in this thread): a till's own file while the server is away, a worker's own
    // connection to the server. The shop's connection is never made anew for it.
    class UseConnection {
    public:
        explicit UseConnection(const QString &name);
        ~UseConnection();
        UseConnection(const UseConnection &) = delete;
        UseConnection &operator=(const UseConnection &) = delete;

    private:
        QString m_previous;
        bool m_previousOnServer = false;
    };
    // The same for the rest of this thread's run, until set again (the till's screens switch
    // between the server and the till's own file with it).
    static void setCurrent(const QString &name);

private:
    QString m_path;
    QString m_error;
    static inline bool s_onServer = false; // of the one connection, whichever object opened it
};
