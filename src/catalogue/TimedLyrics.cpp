#include "TimedLyrics.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace liedolo {

namespace {

// "mm:ss.xx" (minutes may run past 59, hundredths or thousandths).
std::optional<double> readStamp(QStringView stamp)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+):(\\d\\d(?:\\.\\d{1,3})?)$"));
    const QRegularExpressionMatch m = form.match(stamp.toString());
    if (!m.hasMatch())
        return std::nullopt;
    return m.capturedView(1).toInt() * 60.0 + m.capturedView(2).toDouble();
}

// An ID tag such as "[ti:Vader Jacob]": a name of letters, then a colon.
bool isTag(const QString &line)
{
    static const QRegularExpression tag(QStringLiteral("^\\[[A-Za-z]+:.*\\]$"));
    return tag.match(line).hasMatch();
}

std::optional<TimedLine> readLine(const QString &line, QString *error)
{
    static const QRegularExpression stamps(QStringLiteral("[\\[<]([^\\]>]*)[\\]>]"));
    TimedLine timed;
    qsizetype at = 0;
    std::optional<double> pending; // a word stamp waiting for its text
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    for (auto it = stamps.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString between = line.mid(at, m.capturedStart() - at);
        const std::optional<double> seconds = readStamp(m.capturedView(1));
        if (!seconds)
            return fail(QStringLiteral("not a time: \"%1\"").arg(m.captured(0)));
        if (m.capturedStart() == 0) {
            if (!line.startsWith(QLatin1Char('[')))
                return fail(QStringLiteral("a line must start with [mm:ss.xx]"));
            timed.start = *seconds;
        } else if (!between.isEmpty()) {
            if (!pending)
                return fail(QStringLiteral("text without a time: \"%1\"").arg(between));
            timed.syllables.push_back({*pending, between});
        }
        pending = seconds;
        at = m.capturedEnd();
    }
    if (at == 0)
        return fail(QStringLiteral("no time at the start of \"%1\"").arg(line.left(30)));
    if (at < line.size()) {
        // A plain LRC line: the text after the line stamp, one piece.
        timed.syllables.push_back({pending.value_or(timed.start), line.mid(at)});
        timed.end = timed.syllables.back().start;
    } else {
        timed.end = pending.value_or(timed.start);
    }
    if (timed.syllables.empty())
        return fail(QStringLiteral("a line without words"));
    return timed;
}

QStringList lyricsLines(const QString &lyrics)
{
    QStringList out;
    for (const QString &line : lyrics.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

} // namespace

static AssetFile besideWithSuffix(const AssetFile &file, const QString &suffix)
{
    const QString name = file.name.trimmed();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return {file.folder, (dot < 0 ? name : name.left(dot)) + suffix};
}

AssetFile timedWordsFile(const AssetFile &sound) { return besideWithSuffix(sound, QStringLiteral(".lrc")); }

AssetFile sheetBarsFile(const AssetFile &sheet) { return besideWithSuffix(sheet, QStringLiteral(".bars")); }

AssetFile printSheetFile(const AssetFile &sheet) { return besideWithSuffix(sheet, QStringLiteral(".print.png")); }

std::optional<std::vector<QRect>> readSheetBars(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    std::vector<QRect> bars;
    int number = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        ++number;
        if (line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        int values[4] = {};
        bool ok = fields.size() == 4;
        for (int i = 0; ok && i < 4; ++i)
            values[i] = fields[i].toInt(&ok);
        if (!ok || values[2] <= 0 || values[3] <= 0) {
            if (error)
                *error = QStringLiteral("line %1 is not \"x y width height\"").arg(number);
            return std::nullopt;
        }
        bars.emplace_back(values[0], values[1], values[2], values[3]);
    }
    return bars;
}

QString TimedLine::text() const
{
    QString out;
    for (const TimedSyllable &s : syllables)
        out += s.text;
    return out;
}

std::optional<TimedLyrics> TimedLyrics::parse(const QString &text, QString *error)
{
    TimedLyrics lyrics;
    bool afterEmpty = true;
    int number = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        ++number;
        line = line.trimmed();
        if (line.isEmpty()) {
            afterEmpty = true;
            continue;
        }
        if (line.startsWith(QLatin1String("[bars:")) && line.endsWith(QLatin1Char(']'))) {
            if (!lyrics.readBars(line.mid(6, line.size() - 7), error))
                return std::nullopt;
            continue;
        }
        if (isTag(line) && !readStamp(line.mid(1, line.indexOf(QLatin1Char(']')) - 1)))
            continue;
        QString why;
        std::optional<TimedLine> timed = readLine(line, &why);
        if (!timed) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(number).arg(why);
            return std::nullopt;
        }
        timed->opensStanza = afterEmpty;
        afterEmpty = false;
        lyrics.m_lines.push_back(std::move(*timed));
    }
    return lyrics;
}

std::optional<TimedLyrics> TimedLyrics::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return parse(QString::fromUtf8(file.readAll()), error);
}

QStringList TimedLyrics::problemsAgainst(const QString &lyrics, bool wholeText) const
{
    QStringList problems;
    const QStringList shown = lyricsLines(lyrics);
    if (m_lines.size() > size_t(shown.size()))
        problems << QStringLiteral("%1 timed lines, the lyrics have %2").arg(m_lines.size()).arg(shown.size());
    else if (wholeText && m_lines.size() < size_t(shown.size()))
        problems << QStringLiteral("only %1 of the %2 lyrics lines are timed").arg(m_lines.size()).arg(shown.size());
    for (size_t i = 0; i < m_lines.size() && i < size_t(shown.size()); ++i)
        if (m_lines[i].text().trimmed() != shown[int(i)]) {
            problems << QStringLiteral("timed line %1 is \"%2\", the lyrics have \"%3\"")
                            .arg(i + 1)
                            .arg(m_lines[i].text().trimmed(), shown[int(i)]);
            break;
        }
    if (!std::is_sorted(m_barStarts.begin(), m_barStarts.end()))
        problems << QStringLiteral("the bars' times go back");
    double previous = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        std::vector<double> times{m_lines[i].start};
        for (const TimedSyllable &s : m_lines[i].syllables)
            times.push_back(s.start);
        times.push_back(m_lines[i].end);
        for (double t : times) {
            if (t < previous) {
                problems << QStringLiteral("the times go back in timed line %1").arg(i + 1);
                return problems;
            }
            previous = t;
        }
    }
    return problems;
}

bool TimedLyrics::readBars(const QString &times, QString *error)
{
    for (const QString &time : times.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        m_barStarts.push_back(time.toDouble(&ok));
        if (!ok) {
            if (error)
                *error = QStringLiteral("bars: not a time: \"%1\"").arg(time);
            return false;
        }
    }
    return true;
}

int TimedLyrics::barAt(double seconds) const
{
    return int(std::upper_bound(m_barStarts.begin(), m_barStarts.end(), seconds) - m_barStarts.begin()) - 1;
}

int TimedLyrics::lineAt(double seconds) const
{
    const auto after = std::upper_bound(m_lines.begin(), m_lines.end(), seconds,
                                        [](double t, const TimedLine &line) { return t < line.start; });
    return int(after - m_lines.begin()) - 1;
}

int TimedLyrics::syllableAt(int line, double seconds) const
{
    if (line < 0 || line >= int(m_lines.size()))
        return -1;
    const std::vector<TimedSyllable> &syllables = m_lines[size_t(line)].syllables;
    const auto after = std::upper_bound(syllables.begin(), syllables.end(), seconds,
                                        [](double t, const TimedSyllable &s) { return t < s.start; });
    return int(after - syllables.begin()) - 1;
}

} // namespace liedolo
