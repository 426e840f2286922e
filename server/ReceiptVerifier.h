#pragma once

#include <string>

namespace QLX::Server
{

// The outcome of checking one purchase receipt; `reason` says why a receipt is refused (never its content).
struct ReceiptCheck
{
    bool valid = false;
    std::string reason;
    std::string productId;
    std::string transactionId;
};

// Checks receipts signed by the purchase stand-in:
// {"Store":..,"TransactionID":"T-<n>","Payload":"<json text>","Signature":"<hex HMAC-SHA256(key, Payload)>"}
// with Payload {"productId":..,"transactionId":"T-<n>",..}. The key is never logged.
class ReceiptVerifier
{
  public:
    explicit ReceiptVerifier(std::string key);

    // `transactionId` may be empty (the receipt's own id is then used).
    ReceiptCheck Check(const std::string& receipt, const std::string& productId,
                       const std::string& transactionId) const;

    // Lower-case hex HMAC-SHA256 of the text.
    static std::string Sign(const std::string& key, const std::string& text);

    // The receipt key: `explicitKey` when set, else the environment variable QLX_IAP_RECEIPT_KEY, else the file
    // <dataDirectory>/Secrets/iap_receipt.key, created with a random key (mode 0600) by the first reader.
    static std::string ResolveKey(const std::string& explicitKey, const std::string& dataDirectory);

  private:
    std::string _key;
};

} // namespace QLX::Server
