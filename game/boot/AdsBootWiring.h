#pragma once

namespace QLX::Playground
{

// Hands the cloud bootstrap what it builds the ads area from: the ad-mediation service made from its settings and
// the interstitial orchestrator it configures from remote configuration. Idempotent.
void InstallAdsIntoBoot();

} // namespace QLX::Playground
