#pragma once

// Reading back what the program wrote (a file's bytes, a PDF's pages), and
// putting an old file in its way.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

// A file's bytes, or "(unreadable)", which no test writes, when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Whether the file now holds exactly these bytes.
inline bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The pages of a PDF as poppler's pdfinfo counts them; -1 when it cannot.
inline int pdfPageCount(const QByteArray& pdf)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {QStringLiteral("-")});
    pdfinfo.write(pdf);
    pdfinfo.closeWriteChannel();
    if (!pdfinfo.waitForFinished(20000))
        return -1;
    for (const QByteArray& line : pdfinfo.readAllStandardOutput().split('\n')) {
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}
