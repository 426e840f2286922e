#pragma once

#include <cstdint>
#include <string>

namespace Engine::Iap
{

// Receipts of the purchasing stand-in, as the game's server checks them:
// {"Store":"QuillmereStore","TransactionID":"T-<n>","Payload":"<payload>","Signature":"<hex>"} where Payload is
// the compact JSON {"productId","transactionId","purchaseTimeMs","storeVersion":1} and Signature the lower-case
// hex HMAC-SHA256 of the payload's bytes with the receipt key.
class ReceiptSigner
{
  public:
    static constexpr const char* StoreName = "QuillmereStore";

    struct Contents
    {
        std::string ProductId;
        std::string TransactionId;
        int64_t PurchaseTimeMs = 0;
    };

    static std::string Create(const Contents& contents, const std::string& key);
    // True when the receipt is well formed, its signature matches the key and its two transaction ids agree.
    static bool Verify(const std::string& receipt, const std::string& key, Contents& contents);
    static std::string HmacSha256Hex(const std::string& key, const std::string& data);
};

} // namespace Engine::Iap
