#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace orvane::test {

// Makes a test medium with ffmpeg: `arguments` are what goes between ffmpeg's own quiet options and
// the output file, written as on a command line (words separated by spaces, none holding one).
// Gives ffmpeg's exit code.
inline int makeMedia(QStringView arguments, const QString &output)
{
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error")};
    for (const QStringView word : arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        args << word.toString();
    args << output;
    return QProcess::execute(QStringLiteral("ffmpeg"), args);
}

} // namespace orvane::test
