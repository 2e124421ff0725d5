/*
 * Makes a certificate authority and server certificates in memory with OpenSSL, so https tests
 * need no prepared key files. Constructing TTestAuthority creates its key and self-signed
 * certificate; each Issue call then creates a new key and a certificate signed with the
 * authority's key. Both paths fill the basic fields in NewCertificate, set the issuer, add the
 * extensions and sign last, because the signature covers everything before it.
 */
#include "TestTls.h"

#include <QFile>
#include <QtGlobal>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>

namespace {

// Takes over the certificate and frees it with the last shared pointer. Null, which is how OpenSSL
// reports failure, ends the run.
std::shared_ptr<X509> OwnCertificate(X509 *certificate)
{
    if (!certificate)
        qFatal("OpenSSL cannot make a certificate");
    return std::shared_ptr<X509>(certificate, &X509_free);
}

std::shared_ptr<EVP_PKEY> NewKey()
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    if (!key)
        qFatal("OpenSSL cannot make a key");
    return std::shared_ptr<EVP_PKEY>(key, &EVP_PKEY_free);
}

void AddExtension(X509 *certificate, X509 *issuer, int nid, const QByteArray &value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context gives OpenSSL the issuer and the subject, from which it works out values such as
    // "hash" and "keyid". The subject's key must therefore be set already.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_nconf_nid(nullptr, &context, nid, value.constData());
    if (!extension || X509_add_ext(certificate, extension, -1) != 1)
        qFatal("OpenSSL cannot add the extension %s", value.constData());
    // X509_add_ext puts a copy into the certificate, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

// A certificate for the subject's key, its fields filled but not yet signed.
std::shared_ptr<X509> NewCertificate(const QString &commonName, EVP_PKEY *key, int validFromDays,
                                     int validToDays)
{
    // Shared by all authorities in the process, so serial numbers do not repeat within a run, even
    // across threads.
    static std::atomic<long> serial{1};
    auto certificate = OwnCertificate(X509_new());
    X509 *raw = certificate.get();
    // The version field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(raw, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(raw), serial++);
    // Days become seconds from now: -1 gives -86400, a day ago. A negative validToDays makes a
    // certificate that has already expired.
    X509_gmtime_adj(X509_getm_notBefore(raw), long(validFromDays) * 24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(raw), long(validToDays) * 24 * 3600);
    X509_set_pubkey(raw, key);
    const QByteArray name = commonName.toUtf8();
    X509_NAME *subject = X509_get_subject_name(raw);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(name.constData()), -1, -1,
                               0);
    return certificate;
}

} // namespace

QByteArray TTestCertificate::CertificatePem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, FCertificate.get());
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // The data pointer leads into the BIO's own buffer, so the bytes are copied before the BIO is
    // freed.
    QByteArray pem(data, length);
    BIO_free(bio);
    return pem;
}

TTestAuthority::TTestAuthority(const QString &name)
{
    FOwn.FKey = NewKey();
    FOwn.FCertificate = NewCertificate(name, FOwn.FKey.get(), -1, 2);
    X509 *raw = FOwn.FCertificate.get();
    // Issuer and subject are the same name, as the authority signs itself.
    X509_set_issuer_name(raw, X509_get_subject_name(raw));
    AddExtension(raw, raw, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(raw, raw, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Issue depends on this identifier: its "keyid" extension copies it from the issuer's
    // certificate.
    AddExtension(raw, raw, NID_subject_key_identifier, "hash");
    if (X509_sign(raw, FOwn.FKey.get(), EVP_sha256()) <= 0)
        qFatal("OpenSSL cannot sign the authority's certificate");
}

TTestCertificate TTestAuthority::Issue(const QStringList &hosts, int validFromDays,
                                       int validToDays) const
{
    TTestCertificate issued;
    issued.FKey = NewKey();
    issued.FCertificate =
        NewCertificate(hosts.value(0), issued.FKey.get(), validFromDays, validToDays);
    X509 *raw = issued.FCertificate.get();
    X509 *issuer = FOwn.FCertificate.get();
    X509_set_issuer_name(raw, X509_get_subject_name(issuer));
    QStringList names;
    for (const QString &host : hosts)
        names.append((host.front().isDigit() ? QStringLiteral("IP:") : QStringLiteral("DNS:"))
                     + host);
    AddExtension(raw, issuer, NID_subject_alt_name, names.join(QLatin1Char(',')).toUtf8());
    AddExtension(raw, issuer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(raw, issuer, NID_ext_key_usage, "serverAuth");
    AddExtension(raw, issuer, NID_authority_key_identifier, "keyid");
    // Signed with the authority's key, not the new one, which is what lets a client that trusts
    // the authority accept it.
    if (X509_sign(raw, FOwn.FKey.get(), EVP_sha256()) <= 0)
        qFatal("OpenSSL cannot sign a server certificate");
    return issued;
}

QString TTestAuthority::WritePem(const QString &path) const
{
    QFile file(path);
    const QByteArray pem = FOwn.CertificatePem();
    if (!file.open(QIODevice::WriteOnly) || file.write(pem) != pem.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
