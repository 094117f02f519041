/*
 * Reads the web edition's folder into memory once and answers lookups from it. load walks every
 * file below the folder and keeps those whose suffix the type table knows. Each is stored under
 * its path from the folder with a slash in front, together with its content type, a gzip form when
 * one comes out smaller, and an ETag from its content. The page's Content-Security-Policy is taken
 * from index.html's meta tag for the server to send. siteFolder chooses the folder, and
 * missingSite words the error when index.html is not there.
 */
#include "table/site.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zlib.h>

namespace table {

namespace {

// One known suffix: the Content-Type to send and whether a gzip form is worth trying. png data is
// already deflate-compressed, so it is not tried.
struct TypeRow {
    const char* suffix;
    const char* type;
    bool compress;
};

// clang-format off
constexpr TypeRow types[] = {
    {"html",        "text/html; charset=utf-8",       true},
    {"js",          "text/javascript; charset=utf-8", true},
    {"mjs",         "text/javascript; charset=utf-8", true},
    {"css",         "text/css; charset=utf-8",        true},
    {"json",        "application/json",               true},
    {"webmanifest", "application/manifest+json",      true},
    {"wasm",        "application/wasm",               true},
    {"svg",         "image/svg+xml",                  true},
    {"png",         "image/png",                      false},
    {"txt",         "text/plain; charset=utf-8",      true},
};
// clang-format on

const TypeRow* typeOf(const QString& suffix)
{
    // A linear search of the ten rows. A suffix that is not listed gives nullptr, and load leaves
    // that file out.
    for (const TypeRow& row : types)
        if (suffix == QLatin1String(row.suffix))
            return &row;
    return nullptr;
}

// A gzip stream (not zlib's own framing, which browsers call deflate and some mistake).
QByteArray gzip(const QByteArray& bytes)
{
    // windowBits 15 with 16 added asks zlib for a gzip header and trailer around the deflate data.
    // Best compression and memLevel 9 favour size, since each file is compressed only once, at
    // load.
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // The output is sized from deflateBound so that one deflate call with Z_FINISH can finish the
    // stream. Any other result gives an empty array, which load reads as no gzip form.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

// Takes the content of index.html's Content-Security-Policy meta tag. It matches only with
// http-equiv before content and with double quotes; a page without such a tag gets default-src
// 'self'.
QByteArray policyOf(const QByteArray& page)
{
    static const QRegularExpression meta(
        QStringLiteral(R"re(<meta\s+http-equiv="Content-Security-Policy"\s+content="([^"]*)")re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = meta.match(QString::fromUtf8(page));
    return match.hasMatch() ? match.captured(1).toUtf8() : QByteArray("default-src 'self'");
}

} // namespace

std::optional<Site> Site::load(const QString& folder, QString* error)
{
    // Absolute, so that each file's path relative to it is its address: a
    // relative folder would leave its own name in every path.
    const QDir root(QFileInfo(folder).absoluteFilePath());
    // A folder without index.html is no site. The error names the folder as it was given, not its
    // absolute form.
    if (!QFileInfo(root.filePath(QStringLiteral("index.html"))).isFile()) {
        *error = missingSite(folder);
        return std::nullopt;
    }
    Site site;
    // Walks every file below the folder, subfolders included; folders themselves are not listed.
    QDirIterator files(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo info(files.next());
        // The suffix is lower-cased, so LOGO.PNG is served as image/png, but the path keeps its
        // case.
        const TypeRow* type = typeOf(info.suffix().toLower());
        if (!type)
            continue;
        QFile file(info.filePath());
        // One unreadable file fails the whole load, so a site is never served with a file left
        // out.
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Soubor stránky „%1“ nelze přečíst: %2.").arg(info.filePath(), file.errorString());
            return std::nullopt;
        }
        SiteFile served{type->type, file.readAll(), {}, {}};
        // The gzip form is kept only when it is shorter than the file, so an empty gzipped means
        // that body is sent.
        if (type->compress)
            if (QByteArray packed = gzip(served.body); !packed.isEmpty() && packed.size() < served.body.size())
                served.gzipped = std::move(packed);
        // The ETag is the first 20 hex digits of the SHA-256 of the uncompressed body, in quotes.
        // Both forms share it, since they hold the same content.
        served.etag = '"' + QCryptographicHash::hash(served.body, QCryptographicHash::Sha256).toHex().left(20) + '"';
        // The key is the path from the folder with a leading slash, the form a request path takes:
        // folder/js/app.js becomes /js/app.js.
        const QByteArray path = '/' + root.relativeFilePath(info.filePath()).toUtf8();
        site.files_.insert(path, std::move(served));
    }
    // index.html is in files_, since load got past the check above and every readable file was
    // stored. Its policy therefore comes from the page itself.
    site.securityPolicy_ = policyOf(site.files_.value(QByteArrayLiteral("/index.html")).body);
    return site;
}

const SiteFile* Site::find(const QByteArray& path) const
{
    // Keys are matched exactly and the path is not cleaned. Only / is mapped, and
    // /js/../index.html names nothing.
    const auto found = files_.constFind(path == "/" ? QByteArrayLiteral("/index.html") : path);
    return found == files_.constEnd() ? nullptr : &found.value();
}

// TOLEM_SITE wins whenever it is set, without any check. Next comes the installed folder beside
// the program, if it holds index.html. A program under the build tree then gets the build tree's
// site. Otherwise the installed path is returned, so the error names where the package should have
// put it.
QString siteFolder()
{
    const QString chosen = qEnvironmentVariable("TOLEM_SITE");
    if (!chosen.isEmpty())
        return chosen;
    const QString program = QCoreApplication::applicationDirPath();
    const QString installed = QDir::cleanPath(program + u'/' + QStringLiteral(TOLEM_INSTALLED_SITE));
    if (QFileInfo(installed + QStringLiteral("/index.html")).isFile())
        return installed;
    const QString buildTree = QStringLiteral(TOLEM_BUILD_TREE);
    if (program.startsWith(buildTree + u'/'))
        return QStringLiteral(TOLEM_BUILD_TREE_SITE);
    return installed;
}

QString missingSite(const QString& folder)
{
    return QStringLiteral("Webová verze, kterou stůl posílá telefonům, chybí (hledána ve složce „%1“). "
                          "Nainstalujte balíček tolem znovu, nebo ji ve zdrojích programu sestavte "
                          "příkazem scripts/web --build-only.")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace table
