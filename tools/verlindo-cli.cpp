// verlindo-cli: searches an archive from the command line, loading it exactly
// as the main window does (the auto-scan folder included).
//
//   verlindo-cli search [--all] ARCHIVE_DIR TEXT
//
// Prints each match as Kind TAB Title TAB Path, then the search summary.

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueLoader.h"
#include "catalogue/MainSettings.h"
#include "catalogue/SearchResultsModel.h"
#include "platform/PathMapping.h"
#include "platform/SystemDriveTable.h"
#include "store/ArchivePaths.h"
#include "store/FileError.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <string>

namespace {

int usage()
{
    std::fputs("Uso: verlindo-cli search [--all] CARTELLA_ARCHIVIO TESTO\n", stderr);
    return 2;
}

void put(const QString &text, std::string &out)
{
    out += text.toStdString();
}

int search(const QString &folder, const QString &text, bool all)
{
    const ArchivePaths paths(QDir(folder).absolutePath());
    if (!QFileInfo(paths.configFile()).isFile()) {
        std::fprintf(stderr, "%s: nessun archivio Verlindo qui (manca config.ini)\n",
                     QDir::toNativeSeparators(folder).toLocal8Bit().constData());
        return 2;
    }
    SystemDriveTable drives;
    const PathMapping mapping(drives);
    const StatusFn quiet = [](const QString &) {};
    Catalogue catalogue;
    const CollectionSettings settings = mainsettings::readOptions(paths, quiet);
    QStringList extensions = mainsettings::readExtension(paths);
    CatalogueLoader(paths, mapping, quiet).LoadAll(settings, extensions, catalogue);

    const std::vector<std::uint32_t> found = text.isEmpty() ? std::vector<std::uint32_t>() : catalogue.search(text, all);
    std::string out;
    for (const std::uint32_t song : found) {
        put(kindWord(catalogue.kind(song)), out);
        out += '\t';
        put(catalogue.title(song), out);
        out += '\t';
        out += catalogue.pathBytes(song);
        out += '\n';
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    put(text.isEmpty() ? QStringLiteral("Seleziona un criterio di ricerca valido.")
                       : searchSummary(found.size(), catalogue.count(all)),
        out);
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.isEmpty() || args.takeFirst() != QLatin1String("search"))
        return usage();
    const bool all = !args.isEmpty() && args.front() == QLatin1String("--all");
    if (all)
        args.removeFirst();
    if (args.size() != 2)
        return usage();
    try {
        return search(args[0], args[1], all);
    } catch (const FileError &error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
}
