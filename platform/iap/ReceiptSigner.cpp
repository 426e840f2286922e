/*
 * Creates and checks signed JSON receipts. Create serialises the contents to a payload string,
 * signs exactly those bytes and embeds the string in the receipt. Verify can therefore recompute
 * the HMAC over the text it received, without serialising again, where a different field order or
 * spacing would break the match.
 */
#include "platform/iap/ReceiptSigner.h"

#include "platform/io/Hex.h"
#include "platform/io/JsonValue.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <vector>

namespace Engine::Iap
{

namespace
{

std::string PayloadText(const ReceiptSigner::Contents& c)
{
    IO::JsonValue payload = IO::JsonValue::MakeObject();
    payload.Set("productId", c.ProductId);
    payload.Set("transactionId", c.TransactionId);
    payload.Set("purchaseTimeMs", c.PurchaseTimeMs);
    payload.Set("storeVersion", 1);
    return payload.ToString();
}

} // namespace

std::string ReceiptSigner::HmacSha256Hex(const std::string& key, const std::string& data)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    // HMAC writes the digest size here: 32 bytes for SHA-256, which gives 64 hex characters. The
    // buffer has room for OpenSSL's largest digest.
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), mac, &length);
    return IO::Hex::Lower(std::vector<std::uint8_t>(mac, mac + length));
}

std::string ReceiptSigner::Create(const Contents& contents, const std::string& key)
{
    const std::string payload = PayloadText(contents);
    IO::JsonValue receipt = IO::JsonValue::MakeObject();
    receipt.Set("Store", StoreName);
    receipt.Set("TransactionID", contents.TransactionId);
    receipt.Set("Payload", payload);
    receipt.Set("Signature", HmacSha256Hex(key, payload));
    return receipt.ToString();
}

bool ReceiptSigner::Verify(const std::string& receipt, const std::string& key, Contents& contents)
{
    IO::JsonValue root;
    if (!IO::JsonValue::TryParse(receipt, root) || !root.IsObject())
        return false;
    std::string store, transaction, payload, signature;
    if (!root.Get("Store").TryGetString(store) || store != StoreName ||
        !root.Get("TransactionID").TryGetString(transaction) || !root.Get("Payload").TryGetString(payload) ||
        !root.Get("Signature").TryGetString(signature))
        return false;
    const std::string expected = HmacSha256Hex(key, payload);
    // The sizes must match first, because CRYPTO_memcmp reads the same number of bytes from both.
    // Its running time does not depend on where they differ.
    if (signature.size() != expected.size() || CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) != 0)
        return false;
    IO::JsonValue body;
    if (!IO::JsonValue::TryParse(payload, body) || !body.IsObject())
        return false;
    Contents c;
    // The outer TransactionID is not covered by the signature, so it has to equal the signed one
    // in the payload.
    if (!body.Get("productId").TryGetString(c.ProductId) || !body.Get("transactionId").TryGetString(c.TransactionId) ||
        !body.Get("purchaseTimeMs").TryGetInt64(c.PurchaseTimeMs) || c.TransactionId != transaction)
        return false;
    // Written only on success; a failed check leaves the caller's contents untouched.
    contents = c;
    return true;
}

} // namespace Engine::Iap
