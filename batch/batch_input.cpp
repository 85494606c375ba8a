/*
 * Turns the file named on the command line into an AddressDocument, or into a French message
 * saying why it cannot be one. The steps are loading the bytes, parsing them, choosing which
 * column holds what, and building the document. A step that fails fills the error and returns at
 * once, so the later ones can rely on what came before. Notes gathered on the way stay in the
 * result, even beside an error.
 */
#include "batch/batch_input.h"

#include "batch/column_option.h"
#include "document/document_load.h"
#include "files/address_file.h"
#include "files/file_names.h"
#include "files/save_failure.h"

namespace gc::batch {

namespace {

QString quoted(const QString &path)
{
    return QStringLiteral("« ") + path + QStringLiteral(" »");
}

// Why the file at `path` could not be read; empty when it was.
QString loadFailure(const QString &path, const LoadedFile &loaded)
{
    const QString file = QStringLiteral("Le fichier ") + quoted(path);
    switch (loaded.outcome) {
    case LoadedFile::Read:
        return QString();
    case LoadedFile::Missing:
        return file + QStringLiteral(" est introuvable.");
    case LoadedFile::NotRegular:
        return QStringLiteral("Le chemin ") + quoted(path) +
               QStringLiteral(" ne désigne pas un fichier ordinaire : il ne peut pas être lu.");
    case LoadedFile::TooLarge:
        return file + QStringLiteral(" est trop volumineux pour être lu (plus de 512 Mo).");
    case LoadedFile::Unreadable:
        // Leaves the switch for the message below, the one that needs the system's own reason.
        break;
    }
    return QStringLiteral("Impossible de lire le fichier ") + quoted(path) + QStringLiteral(" : ") +
           openFailureReason(loaded.error, loaded.errorText);
}

// Why the bytes read are no list; empty when they are one.
QString shapeFailure(const QString &path, const AddressFile &file)
{
    const QString name = QStringLiteral("Le fichier ") + quoted(path);
    switch (file.shape) {
    case AddressFile::Shape::TooLarge:
        return name + QStringLiteral(" est un classeur trop volumineux une fois décompressé (plus "
                                     "de 128 Mo de données ou de texte).");
    case AddressFile::Shape::NotText:
        // Without a type to name, the message can only list the encodings that were tried; with
        // one, it names the type and says which formats to save in.
        if (file.type.isEmpty())
            return name + QStringLiteral(" ne contient pas de texte lisible : ni en UTF-8, ni en "
                                         "Windows-1252, ni en UTF-16.");
        return name + QStringLiteral(" n'est pas un fichier texte (") + file.type +
               QStringLiteral(") : enregistrez-le au format CSV (séparateur point-virgule) "
                              "ou en classeur .xlsx ou .ods.");
    case AddressFile::Shape::Table:
    case AddressFile::Shape::Columns:
        break;
    }
    return QString();
}

int fileColumnCount(const AddressFile &file)
{
    return int(columnCountOf(file.columns));
}

// A negative index means the file has no such column. A description alone does not count, since it
// gives nothing to ask and no position; a single one of the five listed is enough.
bool locatesSomething(const ColumnMapping &mapping)
{
    for (const int column : {ColStreet, ColCity, ColPostcode, ColLatitude, ColLongitude}) {
        if (mapping.columns[column] >= 0)
            return true;
    }
    return false;
}

} // namespace

// simplified() also trims the ends and merges runs of blanks: "a", a line end, two spaces and "b"
// give "a b".
QString oneLine(const QString &text)
{
    return text.simplified();
}

BatchInput readBatchInput(const BatchOptions &options, const RememberedMapping &remembered)
{
    BatchInput input;
    const QString &path = options.input;
    LoadedFile loaded = loadRegularFile(path);
    input.error = loadFailure(path, loaded);
    if (!input.error.isEmpty())
        return input;

    const AddressFile file = readAddressFile(
        loaded.bytes, options.noHeader ? FirstLine::Data : FirstLine::Header, kMostBatchRows);
    // The file's bytes are read: they need not stay while the rows are made.
    loaded.bytes = QByteArray();
    input.error = shapeFailure(path, file);
    if (!input.error.isEmpty())
        return input;
    // A list that is too long is refused whole, not cut short. With 1000003 data lines, past is 3
    // and the message gives back 1000003; the sum is made in 64 bits.
    if (const int past = linesLeftOut(file); past > 0) {
        // The numbers are filled into the literal before the path is joined to it, so a %1 in a
        // file name stays as it is.
        input.error = QStringLiteral("Le fichier ") + quoted(path) +
                      QStringLiteral(" compte %1 lignes de données : un lot en traite au plus %2. "
                                     "Découpez-le en plusieurs fichiers.")
                          .arg(qint64(kMostBatchRows) + past)
                          .arg(kMostBatchRows);
        return input;
    }
    if (file.verdict == TextVerdict::Doubtful)
        input.notes << QStringLiteral("Le fichier ") + quoted(path) +
                           QStringLiteral(" contient des caractères de contrôle qu'une liste "
                                          "d'adresses ne contient pas : il est lu quand même.");
    if (file.firstLineLooksLikeData && !options.noHeader)
        input.notes << QStringLiteral("La première ligne ressemble à une adresse : elle est lue "
                                      "comme l'en-tête (--sans-entete la lit comme une ligne de "
                                      "données).");
    const QString limits = leftOutByLimitsMessage(path, file.columns.leftOut);
    // The message may hold several lines, while a note is a single one.
    if (!limits.isEmpty())
        input.notes << oneLine(limits);

    // Stays in force unless --colonnes or a remembered choice replaces it below.
    ColumnMapping mapping = file.proposed;
    if (file.shape == AddressFile::Shape::Table) {
        if (!options.columns.isEmpty())
            input.notes << QStringLiteral("--colonnes n'a pas d'effet : le fichier est au format "
                                          "de Geocollecteur (Rue;Ville;CP;Description;Latitude;"
                                          "Longitude), lu par position.");
    } else {
        // The order of the branches is the order of precedence: --colonnes, then a mapping that
        // needs no confirmation, then the remembered choice, then the names in the header.
        const QStringList &header = file.columns.header;
        QString how;
        if (!options.columns.isEmpty()) {
            QString why;
            const auto given =
                mappingOfColumnsOption(options.columns, header, fileColumnCount(file), &why);
            if (!given) {
                // A --colonnes that cannot be applied ends the reading: falling back on another
                // mapping would geocode columns the user did not ask for.
                input.error = why;
                return input;
            }
            mapping = *given;
        } else if (!file.confirm) {
            // The table's own names: read as the window reads them, unasked.
        } else if (const auto kept = remembered ? remembered(header) : std::nullopt) {
            // Reached only when `remembered` holds a function and that function knows this header;
            // an empty std::function is not called, as that would throw.
            mapping = *kept;
            how = QStringLiteral(" (le choix fait dans la fenêtre pour cet en-tête)");
        } else if (namesAnyColumn(header)) {
            // The proposed mapping is kept; only the wording of the note changes.
            how = QStringLiteral(" (d'après leurs noms)");
        } else {
            input.error = QStringLiteral("Les colonnes du fichier ") + quoted(path) +
                          QStringLiteral(" ne sont pas reconnues : indiquez-les avec --colonnes, "
                                         "par exemple --colonnes rue=1,ville=2,cp=3,"
                                         "description=4.");
            return input;
        }
        // Checked whatever the mapping came from, a remembered one included.
        if (!locatesSomething(mapping)) {
            input.error = QStringLiteral("Aucune colonne du fichier ") + quoted(path) +
                          QStringLiteral(" ne donne de rue, de ville, de code postal ni de "
                                         "coordonnées : indiquez-les avec --colonnes.");
            return input;
        }
        // The columns are told in the form --colonnes takes. Nothing is said when the mapping
        // needed no confirmation and the option was not given.
        if (file.confirm || !options.columns.isEmpty())
            input.notes << QStringLiteral("Colonnes lues") + how + QStringLiteral(" : ") +
                               columnsOptionOf(mapping, header);
        // Cells are counted over the whole file, including columns the mapping does not use.
        // 1000000 rows of 20 cells pass the limit on rows but make 20000000 cells, over the
        // 16000000 allowed.
        qint64 cells = 0;
        for (const QStringList &row : file.columns.rows)
            cells += row.size();
        if (cells > kMostBatchCells) {
            input.error = QStringLiteral("Le fichier ") + quoted(path) +
                          QStringLiteral(" compte %1 cellules : un lot en traite au plus %2. "
                                         "Gardez-en les colonnes utiles, ou découpez-le.")
                              .arg(cells)
                              .arg(kMostBatchCells);
            return input;
        }
    }
    input.document = documentOf(file, mapping);
    // A file with a header and nothing under it ends here.
    if (input.document.rows.isEmpty())
        input.error = QStringLiteral("Le fichier ") + quoted(path) +
                      QStringLiteral(" ne contient aucune ligne de données.");
    return input;
}

} // namespace gc::batch
