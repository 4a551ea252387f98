#pragma once

#include <charconv>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace tarnweld::report {

// A result of a statement, freed when it goes.
class PgResult {
public:
    explicit PgResult(pg_result* held) : result(held) {}

    bool Ok() const;  // the statement ran
    int Rows() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    // An integer column's value (zero where it is none).
    template <typename Integer>
    Integer Number(int row, int column) const {
        const std::string text = Text(row, column);
        Integer value{};
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }

private:
    friend class PgConnection;
    struct Clearer {
        void operator()(pg_result* held) const;
    };
    std::unique_ptr<pg_result, Clearer> result;
};

// A connection to PostgreSQL through libpq. The connection string is libpq's own
// ("postgresql://host/db", "host=... dbname=..."); passwords come from libpq's own means
// (PGPASSFILE, ~/.pgpass, PGSERVICE), never from the command line, where others can read it.
class PgConnection {
public:
    // Nullopt and libpq's reason in error when it cannot connect, or the string holds a password.
    static std::optional<PgConnection> Connect(const std::string& target, std::string& error);

    // Runs statements; false and libpq's reason in error when they fail.
    bool Run(const std::string& sql, std::string& error);
    // Runs one statement with its parameters as text (nullopt: NULL).
    PgResult Query(const std::string& sql, const std::vector<std::optional<std::string>>& values);
    // Runs a COPY ... FROM STDIN with data as its rows; false and libpq's reason in error.
    bool CopyIn(const std::string& sql, const std::string& data, std::string& error);
    // Fetches the rows of a cursor declared in this transaction, batch at a time, and hands
    // each batch to rows; false and libpq's reason in error when a fetch fails.
    bool FetchAll(const std::string& cursor, int batch,
                  const std::function<void(const PgResult&)>& rows, std::string& error);
    std::string Error() const;

private:
    struct Closer {
        void operator()(pg_conn* connection) const;
    };
    explicit PgConnection(pg_conn* opened) : connection(opened) {}

    std::unique_ptr<pg_conn, Closer> connection;
};

// Bytes as hexadecimal digits, and back (empty where the text is not hexadecimal).
std::string HexOf(const std::string& bytes);
std::string FromHex(const std::string& hex);

}  // namespace tarnweld::report
