/*
 * Settles which web folder the address files are fetched from and builds each file's address
 * inside it. effectiveBaseAddress() picks one text among the environment, the setting and the
 * default, has isBaseAddress() judge it, and hands back either a folder or a French problem.
 * fileAddress() then resolves a published file name against that folder, so it relies on the final
 * slash added here.
 */
#include "download/base_address.h"

namespace gc::download {

QString defaultBaseAddress()
{
    return QStringLiteral("https://adresse.data.gouv.fr/data/ban/adresses/latest/csv/");
}

bool isBaseAddress(const QString &text, QString *reason)
{
    const auto refuse = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Strict mode makes a malformed address invalid where the tolerant mode would try to repair
    // it.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return refuse(QStringLiteral("« %1 » n'est pas l'adresse web d'un dossier (http:// ou "
                                     "https://).")
                          .arg(text.trimmed()));
    if (!url.userName().isEmpty() || !url.password().isEmpty())
        return refuse(QStringLiteral("L'adresse des fichiers d'adresses ne doit contenir ni nom "
                                     "d'utilisateur ni mot de passe."));
    if (url.hasQuery() || url.hasFragment())
        return refuse(QStringLiteral("« %1 » doit être l'adresse d'un dossier, sans « ? » ni "
                                     "« # ».")
                          .arg(text.trimmed()));
    return true;
}

BaseAddress effectiveBaseAddress(const QString &setting, const QString &environment)
{
    BaseAddress base;
    // A variable holding only blanks counts as not set. One that holds a bad address is reported
    // as a problem; the setting does not quietly take its place.
    base.fromEnvironment = !environment.trimmed().isEmpty();
    const QString text = base.fromEnvironment          ? environment.trimmed()
                         : setting.trimmed().isEmpty() ? defaultBaseAddress()
                                                       : setting.trimmed();
    QString reason;
    if (!isBaseAddress(text, &reason)) {
        base.problem = (base.fromEnvironment
                            ? QStringLiteral("La variable d'environnement %1 ne convient pas : ")
                                  .arg(QLatin1String(kBaseAddressVariable))
                            : QStringLiteral("L'adresse des fichiers d'adresses choisie ne "
                                             "convient pas : ")) +
                       reason;
        return base;
    }
    QUrl folder(text, QUrl::StrictMode);
    if (!folder.path().endsWith(u'/'))
        folder.setPath(folder.path() + u'/');
    base.folder = folder;
    return base;
}

QString baseAddressEnvironment()
{
    return qEnvironmentVariable(kBaseAddressVariable);
}

QString fileName(const QString &department, FileKind kind)
{
    return kind == FileKind::Addresses
               ? QStringLiteral("adresses-%1.csv.gz").arg(department)
               : QStringLiteral("lieux-dits-%1-beta.csv.gz").arg(department);
}

QUrl fileAddress(const QUrl &folder, const QString &department, FileKind kind)
{
    return folder.resolved(QUrl(fileName(department, kind)));
}

} // namespace gc::download
