/*
 * Carries SQL and rows between this program and PostgreSQL through libpq, with each connection and
 * result held by an owner that releases it. A connection string is parsed for a password before it
 * is used, so a refused one never reaches the server. Statements then run one after another on the
 * one connection; failures come back as a flag and libpq's message, which is read before the next
 * call can replace it. Hexadecimal conversion of bytes stands apart and needs no connection.
 */
#include "report/PgConnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstring>

namespace tarnweld::report {
namespace {

// libpq's messages end in a line break.
std::string Trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// Also true, with the parser's reason in error, when the string cannot be parsed, so Connect stops
// on one test. Only what the string itself says is looked at: a password from the environment is
// not refused.
bool HoldsPassword(const std::string& target, std::string& error) {
    char* failure = nullptr;
    PQconninfoOption* const options = PQconninfoParse(target.c_str(), &failure);
    if (!options) {
        error = failure ? Trimmed(failure) : "not a connection string";
        PQfreemem(failure);
        return true;
    }
    bool password = false;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        // The parser lists every option it knows, with a null value for those not given; an empty
        // password counts as none.
        password = password ||
                   (std::strcmp(option->keyword, "password") == 0 && option->val && *option->val);
    }
    PQconninfoFree(options);
    if (password) {
        error =
            "a password in the connection string is refused (others can read a command line): "
            "give it through PGPASSFILE, ~/.pgpass or PGSERVICE";
    }
    return password;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

}  // namespace

std::string HexOf(const std::string& bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and index before the digits;
        // as unsigned it gives "e9".
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15U];
    }
    return hex;
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
        const int high = HexDigit(hex[at]);
        const int low = HexDigit(hex[at + 1]);
        if (high < 0 || low < 0) {
            return {};
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

void PgResult::Clearer::operator()(pg_result* held) const {
    PQclear(held);
}

// A COPY that waits for rows is not Ok here, which is why CopyIn tests the status of its first
// result itself.
bool PgResult::Ok() const {
    const ExecStatusType status = PQresultStatus(result.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

int PgResult::Rows() const {
    return PQntuples(result.get());
}

bool PgResult::IsNull(int row, int column) const {
    return PQgetisnull(result.get(), row, column) != 0;
}

// NULL comes back as an empty string too, so only IsNull tells the two apart.
std::string PgResult::Text(int row, int column) const {
    return {PQgetvalue(result.get(), row, column),
            static_cast<std::size_t>(PQgetlength(result.get(), row, column))};
}

void PgConnection::Closer::operator()(pg_conn* opened) const {
    PQfinish(opened);
}

std::optional<PgConnection> PgConnection::Connect(const std::string& target, std::string& error) {
    if (HoldsPassword(target, error)) {
        return std::nullopt;
    }
    // libpq gives a connection object even when connecting fails; it holds the reason, and owning
    // it at once closes it on each return.
    PgConnection connection(PQconnectdb(target.c_str()));
    if (PQstatus(connection.connection.get()) != CONNECTION_OK) {
        error = connection.Error();
        return std::nullopt;
    }
    // Statements that find the schema made already say so in notices, which would fill the
    // journal of every timed load.
    if (!connection.Run("SET client_min_messages TO warning", error)) {
        return std::nullopt;
    }
    return connection;
}

std::string PgConnection::Error() const {
    return Trimmed(PQerrorMessage(connection.get()));
}

bool PgConnection::Run(const std::string& sql, std::string& error) {
    const PgResult result(PQexec(connection.get(), sql.c_str()));
    if (!result.Ok()) {
        error = Error();
        return false;
    }
    return true;
}

bool PgConnection::CopyIn(const std::string& sql, const std::string& data, std::string& error) {
    pg_conn* const link = connection.get();
    const PgResult started(PQexec(link, sql.c_str()));
    if (PQresultStatus(started.result.get()) != PGRES_COPY_IN) {
        error = Error();
        return false;
    }
    constexpr std::size_t kChunk = 1 << 20;
    bool sent = true;
    // The length is passed as an int, so the data goes in pieces: 2,500,000 bytes make two of
    // 1,048,576 and one of 402,848. A piece may end within a row, as the server reads one stream.
    for (std::size_t at = 0; at < data.size() && sent; at += kChunk) {
        const std::size_t size = std::min(kChunk, data.size() - at);
        sent = PQputCopyData(link, data.data() + at, static_cast<int>(size)) == 1;
    }
    // Called even after a failed send: the message then makes the server fail the COPY rather than
    // keep part of the rows.
    sent = PQputCopyEnd(link, sent ? nullptr : "the rows could not be sent") == 1 && sent;
    bool ended = sent;
    // The results must be read until null, even after a failure, or the connection would not take
    // the next statement.
    while (pg_result* const next = PQgetResult(link)) {
        const PgResult result(next);
        ended = ended && result.Ok();
    }
    if (!ended) {
        error = Error();
    }
    return ended;
}

bool PgConnection::FetchAll(const std::string& cursor, int batch,
                            const std::function<void(const PgResult&)>& rows, std::string& error) {
    const std::string fetch = "FETCH " + std::to_string(batch) + " FROM " + cursor;
    for (;;) {
        const PgResult fetched(PQexec(connection.get(), fetch.c_str()));
        if (!fetched.Ok()) {
            error = Error();
            return false;
        }
        rows(fetched);
        // A short batch is the last. With batches of 10,000, 20,000 rows take a third fetch, and
        // rows is handed an empty result.
        if (fetched.Rows() < batch) {
            return true;
        }
    }
}

PgResult PgConnection::Query(const std::string& sql,
                             const std::vector<std::optional<std::string>>& values) {
    std::vector<const char*> texts;
    texts.reserve(values.size());
    for (const auto& value : values) {
        // These point into values, which outlives the call.
        texts.push_back(value ? value->c_str() : nullptr);
    }
    return PgResult(PQexecParams(connection.get(), sql.c_str(), static_cast<int>(texts.size()),
                                 nullptr, texts.data(), nullptr, nullptr, 0));
}

}  // namespace tarnweld::report
