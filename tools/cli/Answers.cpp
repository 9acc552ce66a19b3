/*
 * Prints errors and messages, flushing output before an error so the two keep their order.
 */
#include "tools/cli/Answers.h"

#include "tools/cli/Cli.h"

#include <cstdio>

namespace cli {

void Answers::showError(const QString &text)
{
    flush();
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

void Answers::showMessage(const QString &text)
{
    print(text);
}

} // namespace cli
