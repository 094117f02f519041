#include "cli/locale_text.h"

#include <cerrno>
#include <iconv.h>

namespace cli {

namespace {

bool keepsUtf8(const QByteArray& codeset)
{
    // What glibc calls the C and POSIX locales' code set: no terminal is set up for it.
    return codeset.isEmpty() || codeset.compare("UTF-8", Qt::CaseInsensitive) == 0
           || codeset.compare("utf8", Qt::CaseInsensitive) == 0 || codeset == "ANSI_X3.4-1968";
}

} // namespace

LocaleText::LocaleText(const QByteArray& codeset)
{
    if (keepsUtf8(codeset))
        return;
    const iconv_t converter = ::iconv_open((codeset + "//TRANSLIT").constData(), "UTF-8");
    if (converter != iconv_t(-1))
        converter_ = converter;
}

LocaleText::~LocaleText()
{
    if (converter_)
        ::iconv_close(static_cast<iconv_t>(converter_));
}

QByteArray LocaleText::operator()(QByteArrayView utf8) const
{
    if (!converter_ || utf8.isEmpty())
        return utf8.toByteArray();
    const auto converter = static_cast<iconv_t>(converter_);
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // A transliteration is at most a few bytes for each of the input's.
    QByteArray out(utf8.size() + 16, Qt::Uninitialized);
    char* from = const_cast<char*>(utf8.data());
    std::size_t left = std::size_t(utf8.size());
    std::size_t used = 0;
    while (left > 0) {
        char* to = out.data() + used;
        std::size_t room = std::size_t(out.size()) - used;
        const std::size_t result = ::iconv(converter, &from, &left, &to, &room);
        used = std::size_t(to - out.data());
        if (result != std::size_t(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // A byte that is no UTF-8 shows as a character the code set cannot show.
        if (std::size_t(out.size()) == used)
            out.resize(out.size() * 2);
        out[qsizetype(used++)] = '?';
        ++from;
        --left;
    }
    // Ends any shift state the code set keeps.
    for (;;) {
        char* to = out.data() + used;
        std::size_t room = std::size_t(out.size()) - used;
        const std::size_t result = ::iconv(converter, nullptr, nullptr, &to, &room);
        used = std::size_t(to - out.data());
        if (result != std::size_t(-1) || errno != E2BIG)
            break;
        out.resize(out.size() * 2);
    }
    out.resize(qsizetype(used));
    return out;
}

} // namespace cli
