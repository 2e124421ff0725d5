#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

// A certificate and its private key, made with OpenSSL while the test runs.
class TTestCertificate
{
public:
    X509 *Certificate() const { return FCertificate.get(); }
    EVP_PKEY *Key() const { return FKey.get(); }
    QByteArray CertificatePem() const;

private:
    friend class TTestAuthority;
    std::shared_ptr<X509> FCertificate;
    std::shared_ptr<EVP_PKEY> FKey;
};

// A certificate authority of a test's own, which issues server certificates.
// Nothing trusts it unless a test says so.
class TTestAuthority
{
public:
    explicit TTestAuthority(const QString &name = QStringLiteral("Vallumo Test Authority"));

    // A server certificate for the hosts ("127.0.0.1" or a DNS name), valid
    // from validFromDays to validToDays days from now.
    TTestCertificate Issue(const QStringList &hosts = {QStringLiteral("127.0.0.1"),
                                                       QStringLiteral("localhost")},
                           int validFromDays = -1, int validToDays = 1) const;

    const TTestCertificate &Own() const { return FOwn; }

    // Writes the authority's certificate as PEM to the path; the path.
    QString WritePem(const QString &path) const;

private:
    TTestCertificate FOwn;
};
