#pragma once
// Plain http and ws carry passwords, tokens and files readable by anyone on the way: they are
// used only with this computer itself (a loopback host: 127.0.0.0/8, ::1, "localhost"), where
// the demo and the tests run their servers. Everything else goes over https and wss.
//
// The refusals are made where an address enters (the server address at start-up) and again
// where a request leaves (the HTTP client, the socket transport, the downloader and the upload
// transport), so an address from outside (a storage URL, a redirect) cannot slip past.

#include <QString>
#include <QUrl>

namespace quillora {

// 127.0.0.0/8, ::1 (also written as an IPv4-mapped address) or "localhost" in any case.
bool isLoopbackHost(const QString &host);

// True for an http or ws address (in any letter case) whose host is not loopback.
bool refusesClearText(const QUrl &url);

// What the person is told.
// The configured server address is plain http to another computer.
inline const QString kClearTextServerRefused =
    QStringLiteral("Сервер указан без шифрования (http). Укажите адрес https://");
// A file's address (or a redirect on the way to it) is plain http to another computer.
inline const QString kClearTextDownloadRefused =
    QStringLiteral("Файл отдаётся без шифрования (http), загрузить его нельзя");
// The storage address an upload was given is plain http to another computer.
inline const QString kClearTextUploadRefused =
    QStringLiteral("Файл нельзя отправить без шифрования (http)");

// The detail failures carry (never the address itself: it may hold a signature).
inline const QString kClearTextRefusedDetail =
    QStringLiteral("plain http is refused for a host that is not loopback");

} // namespace quillora
