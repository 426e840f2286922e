/*
 * Carries the outcome of an ad request as a status and a text, normally built through the named
 * function for that status.
 */
#pragma once

#include <string>

namespace DIVovoziDozo::Services::Ads
{

enum class AdsShowStatus
{
    Completed = 0,
    NotReady = 1,
    Unavailable = 2,
    Failed = 3,
    Cancelled = 4,
};

enum class AdsBannerPosition
{
    Bottom = 0,
    Top = 1,
};

// The outcome of showing an ad. A null message becomes empty.
class AdsShowResult
{
  public:
    // A string literal or a const char* binds here directly, without a conversion to std::string.
    AdsShowResult(AdsShowStatus status, const char* message);
    AdsShowResult(AdsShowStatus status, std::string message);

    AdsShowStatus Status() const { return _status; }
    const std::string& Message() const { return _message; }
    // Cancelled and NotReady are unsuccessful just like Failed, so code that treats them
    // differently must read Status.
    bool IsSuccess() const { return _status == AdsShowStatus::Completed; }

    // The default argument is a const char*, so the pointer overload is chosen and the message
    // ends up empty.
    static AdsShowResult Completed(const char* message = nullptr) { return {AdsShowStatus::Completed, message}; }
    static AdsShowResult NotReady(const char* message = nullptr) { return {AdsShowStatus::NotReady, message}; }
    static AdsShowResult Unavailable(const char* message = nullptr) { return {AdsShowStatus::Unavailable, message}; }
    static AdsShowResult Failed(const char* message = nullptr) { return {AdsShowStatus::Failed, message}; }
    static AdsShowResult Cancelled(const char* message = nullptr) { return {AdsShowStatus::Cancelled, message}; }

  private:
    AdsShowStatus _status;
    std::string _message;
};

} // namespace DIVovoziDozo::Services::Ads
