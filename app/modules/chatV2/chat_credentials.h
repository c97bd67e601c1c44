#pragma once
// Where the chat connection finds what it needs of the rest of the application: the chat credentials
// of the signed-in user, the installation's chat access token and the chat address built from them.

#include <QString>

#include <qcoro/qcorotask.h>

// The signed-in user's chat credentials ("authUser"."chat_client"), absent values as empty texts.
struct ChatCredentials {
    bool hasRecord = false; // "authUser" is stored
    bool hasClient = false; // and holds "chat_client"
    QString username;
    QString token;

    bool valid() const { return !username.isEmpty() && !token.isEmpty(); }
};

// Reads the credentials from where the sign-in keeps them. The one place that knows it.
QCoro::Task<ChatCredentials> readChatCredentials();

// The chat access token of this installation, read at each call: the environment variable
// QUENRIDGE_CHAT_ACCESS_TOKEN, else the first line of the file "chat_access_token" in the
// application-data folder; empty when neither is set.
QString chatAccessToken();

// The chat address: chatServer with its first "https://" turned into "wss://", "/", chatServerWs,
// "/?token=" and the access token.
QString chatSocketUrl(const QString& chatServer, const QString& chatServerWs, const QString& accessToken);
// The same from the preferences "chat_server" and "chat_server_ws" and the access token setting.
QString chatSocketUrl();
