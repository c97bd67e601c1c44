/*
 * Gathers what the chat connection needs: the user's chat name and token from the stored
 * "authUser" record, the access token from the environment or a file, and the server's address
 * from cached preferences. The chatSocketUrl() without arguments collects the stored parts and
 * leaves the joining to the one with three.
 */
#include "modules/chatV2/chat_credentials.h"

#include "core/json.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"

#include <QDir>
#include <QFile>

QCoro::Task<ChatCredentials> readChatCredentials()
{
    ChatCredentials credentials;
    const auto record = co_await HiveService::readData(QStringLiteral("authUser"));
    const auto* user = record ? record->if_object() : nullptr;
    // The two flags tell how far the reading got; a missing name or token is left empty.
    if (!user)
        co_return credentials;
    credentials.hasRecord = true;
    const auto* client = json::object(*user, "chat_client");
    if (!client)
        co_return credentials;
    credentials.hasClient = true;
    credentials.username = json::string(*client, "username").value_or(QString());
    credentials.token = json::string(*client, "token").value_or(QString());
    co_return credentials;
}

QString chatAccessToken()
{
    // A non-blank environment value wins, and the file is then not opened.
    const QString fromEnvironment = qEnvironmentVariable("QUENRIDGE_CHAT_ACCESS_TOKEN").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString folder = folders::appData();
    if (folder.isEmpty())
        return {};
    QFile file(QDir(folder).filePath(QStringLiteral("chat_access_token")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first line counts; trimming removes its line break.
    return QString::fromUtf8(file.readLine()).trimmed();
}

QString chatSocketUrl(const QString& chatServer, const QString& chatServerWs, const QString& accessToken)
{
    QString server = chatServer;
    const qsizetype https = server.indexOf(QLatin1String("https://"));
    if (https >= 0)
        server.replace(https, 8, QStringLiteral("wss://"));
    return server + QLatin1Char('/') + chatServerWs + QStringLiteral("/?token=") + accessToken;
}

QString chatSocketUrl()
{
    const auto preference = [](const char* key) {
        const auto value = CacheHelper::getData(QString::fromLatin1(key));
        return value ? CacheHelper::textOf(*value) : QString();
    };
    return chatSocketUrl(preference("chat_server"), preference("chat_server_ws"), chatAccessToken());
}
