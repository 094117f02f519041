#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace table {

// One file of the site as it is served: read once, never looked up on disk again.
struct SiteFile {
    QByteArray type; // Content-Type
    QByteArray body;
    QByteArray gzipped; // empty when compression does not pay
    QByteArray etag;    // quoted, from the content
};

// The web edition's files, read whole into memory when the table starts, so
// that no path a request names ever reaches the file system.
class Site {
public:
    // Every file under `folder`; a Czech message when it holds no page.
    static std::optional<Site> load(const QString& folder, QString* error);

    // The file served at the request path `path` ("/" is index.html); nullptr for any other.
    const SiteFile* find(const QByteArray& path) const;
    // The page's own Content-Security-Policy, sent with every answer.
    const QByteArray& securityPolicy() const { return securityPolicy_; }
    qsizetype fileCount() const { return files_.size(); }

private:
    QHash<QByteArray, SiteFile> files_; // by path, "/index.html"
    QByteArray securityPolicy_;
};

// Where the site is: TOLEM_SITE when set; the installed program's
// share/tolem/site; for a program run from its build tree, build/web/site.
QString siteFolder();

// The Czech message for a folder without the site, saying how to get it.
QString missingSite(const QString& folder);

} // namespace table
