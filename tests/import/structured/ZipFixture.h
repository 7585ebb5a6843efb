#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Zip archives for the tests, written with minizip: members of any name (hostile ones
// included), optionally marked with a Unix file mode or encrypted.
namespace ZipFixture {

struct Member {
    Member() = default;
    Member(QByteArray name, QByteArray data = {}, unsigned unixMode = 0100644, QByteArray password = {})
        : name(std::move(name)), data(std::move(data)), unixMode(unixMode), password(std::move(password)) {}

    QByteArray name;
    QByteArray data;
    unsigned unixMode = 0100644; // 0120777 marks a symbolic link whose target is `data`
    QByteArray password;         // encrypts the member when not empty
};

// The bytes of an archive of these members, in order.
QByteArray archive(const QList<Member>& members);

} // namespace ZipFixture
