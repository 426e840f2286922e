/*
 * Keeps the store's single in-memory state and carries its pending purchases and transaction
 * counter to and from a JSON file. LoadPersisted fills the state through ReadPersisted, and
 * SavePersisted writes the same two values back, so a change to either reaches the disk only when
 * SavePersisted is called. Delayed callbacks share one queue, which NextGeneration cancels. File
 * errors are caught and logged here, so callers carry on with the state in memory.
 */
#include "platform/iap/detail/StoreState.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/engine/DelayedPost.h"
#include "platform/iap/ReceiptKey.h"
#include "platform/iap/ReceiptSigner.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/JsonValue.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

#include <cmath>

namespace Engine::Iap::detail
{

namespace
{

// Built on first use, so it does not depend on the initialisation order of statics in other source
// files.
World::DelayedPost& Posts()
{
    static World::DelayedPost posts;
    return posts;
}

std::string StatePath()
{
    return IO::Path::Combine(IO::Paths::PersistentData(), "Purchasing/store.json");
}

// After the counter is lost, transaction ids go on from the clock so they cannot repeat ids the server has
// already credited.
int64_t CounterAfterLoss()
{
    // A clock reading of 1700000000000 ms becomes the next counter; the floor of 1 covers a clock
    // set before 1970.
    return std::max<int64_t>(1, Core::Clock::UnixMilliseconds());
}

void SetAside(const std::string& path, const std::string& why)
{
    Core::Log::Error("[IAP-STORE] Purchase state file unreadable (" + why + "); set aside, starting empty.");
    try
    {
        // Copy first, delete second: if the copy throws, the delete is skipped and the original
        // stays where it was.
        IO::File::Copy(path, path + ".bad", true);
        IO::File::Delete(path);
    }
    catch (const std::exception& e)
    {
        Core::Log::Error(std::string("[IAP-STORE] Could not set the purchase state file aside: ") + e.what());
    }
}

} // namespace

StoreState& Store()
{
    static StoreState state;
    return state;
}

void After(double seconds, std::function<void()> fn)
{
    Posts().After(seconds, std::move(fn));
}

void NextGeneration()
{
    Posts().Cancel();
}

void LoadPersisted()
{
    StoreState& s = Store();
    ReadPersisted(s.Pending, s.NextTransaction);
}

void ReadPersisted(std::vector<PurchasingStandIn::PendingPurchase>& pending, int64_t& nextTransaction)
{
    // Both outputs are reset before anything can return, so a missing file yields an empty list
    // and a counter of 1.
    pending.clear();
    nextTransaction = 1;
    const std::string path = StatePath();
    if (!IO::File::Exists(path))
        return;
    IO::JsonValue root;
    std::string error;
    try
    {
        // Text such as [] parses without an error but is no object, which is why the message below
        // has its own fallback.
        if (!IO::JsonValue::TryParse(IO::File::ReadAllText(path), root, &error) || !root.IsObject())
        {
            SetAside(path, error.empty() ? "not a JSON object" : error);
            nextTransaction = CounterAfterLoss();
            return;
        }
    }
    catch (const std::exception& e)
    {
        SetAside(path, e.what());
        nextTransaction = CounterAfterLoss();
        return;
    }
    // A stored 0 or -5 is raised to 1.
    nextTransaction = std::max<int64_t>(1, root.Get("nextTransaction").AsInt64(1));
    if (const IO::JsonValue* list = root.Find("pending"); list && list->IsArray())
        for (const IO::JsonValue& p : list->Items())
        {
            PurchasingStandIn::PendingPurchase entry;
            // One bad entry costs only itself; the rest of the list still loads.
            if (!p.Get("productId").TryGetString(entry.ProductId) ||
                !p.Get("transactionId").TryGetString(entry.TransactionId) || entry.ProductId.empty())
            {
                Core::Log::Warning("[IAP-STORE] Skipped a malformed pending purchase in the state file.");
                continue;
            }
            entry.PurchaseTimeMs = p.Get("purchaseTimeMs").AsInt64(0);
            pending.push_back(std::move(entry));
        }
}

void SavePersisted()
{
    const StoreState& s = Store();
    IO::JsonValue root = IO::JsonValue::MakeObject();
    root.Set("nextTransaction", s.NextTransaction);
    IO::JsonValue pending = IO::JsonValue::MakeArray();
    for (const auto& p : s.Pending)
    {
        IO::JsonValue entry = IO::JsonValue::MakeObject();
        entry.Set("productId", p.ProductId);
        entry.Set("transactionId", p.TransactionId);
        entry.Set("purchaseTimeMs", p.PurchaseTimeMs);
        pending.Add(std::move(entry));
    }
    root.Set("pending", std::move(pending));
    try
    {
        // Inside the try, so a failure to find the path or create the folder is logged like a
        // failed write.
        const std::string path = StatePath();
        IO::Directory::Create(IO::Path::GetDirectoryName(path));
        IO::File::WriteAllTextAtomic(path, root.ToString());
    }
    catch (const std::exception& e)
    {
        Core::Log::Error(std::string("[IAP-STORE] Could not save the purchase state: ") + e.what());
    }
}

std::string Sign(const PurchasingStandIn::PendingPurchase& purchase)
{
    // The key is resolved on each call, so a changed ReceiptKeySetting applies from the next
    // receipt on.
    return ReceiptSigner::Create({purchase.ProductId, purchase.TransactionId, purchase.PurchaseTimeMs},
                                 ReceiptKey::Resolve(Store().ReceiptKeySetting));
}

} // namespace Engine::Iap::detail
