// libpq, the PostgreSQL client library, loaded the first time a PostgreSQL
// archive is opened rather than with the program. It brings some twenty
// libraries with it (TLS, Kerberos, LDAP, PKCS#11) whose loading cost every
// sesmark command about 4 ms at start, whether it used an archive or not.
#pragma once

#include <libpq-fe.h>

namespace sesmark::archive {

// Every libpq function the archive calls, named as libpq names them.
#define SESMARK_PQ_FUNCTIONS(X)                                                                    \
    X(PQconnectdb)                                                                                 \
    X(PQstatus)                                                                                    \
    X(PQerrorMessage)                                                                              \
    X(PQfinish)                                                                                    \
    X(PQsetClientEncoding)                                                                         \
    X(PQexec)                                                                                      \
    X(PQexecParams)                                                                                \
    X(PQprepare)                                                                                   \
    X(PQexecPrepared)                                                                              \
    X(PQresultStatus)                                                                              \
    X(PQresultErrorMessage)                                                                        \
    X(PQclear)                                                                                     \
    X(PQntuples)                                                                                   \
    X(PQnfields)                                                                                   \
    X(PQgetisnull)                                                                                 \
    X(PQgetvalue)                                                                                  \
    X(PQgetlength)                                                                                 \
    X(PQputCopyData)                                                                               \
    X(PQputCopyEnd)                                                                                \
    X(PQgetResult)                                                                                 \
    X(PQtransactionStatus)

struct PgLibrary {
#define SESMARK_PQ_POINTER(name) decltype(&::name) name = nullptr;
    SESMARK_PQ_FUNCTIONS(SESMARK_PQ_POINTER)
#undef SESMARK_PQ_POINTER

    // The library, loaded once for the process; ArchiveError naming the
    // library and why when it is not installed or lacks a function.
    static const PgLibrary& Get();
};

} // namespace sesmark::archive
