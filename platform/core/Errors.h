#pragma once

#include "platform/core/StackTrace.h"

#include <exception>
#include <string>
#include <vector>

namespace Engine::Core
{

// Base of every engine and game error. Type names come from the dynamic type, so derived game errors need no
// boilerplate. The stack is captured at construction and symbolised only when FullText() asks for it.
class Error : public std::exception
{
  public:
    explicit Error(std::string message = "An error occurred.", std::exception_ptr inner = nullptr);
    ~Error() override;

    const char* what() const noexcept override;

    // Short class name, e.g. "ArgumentNullError".
    virtual std::string TypeName() const;
    // Namespace-qualified with '.', e.g. "Engine.Core.ArgumentNullError".
    virtual std::string FullTypeName() const;
    // Argument errors carrying a parameter name end with " (Parameter 'name')".
    const std::string& Message() const { return _message; }
    // Exactly as given; empty for errors without a parameter.
    const std::string& ParamName() const { return _paramName; }
    // The wrapped error, or null. Non-engine exceptions are wrapped so they read like engine errors.
    const Error* Inner() const { return _innerError; }
    std::exception_ptr InnerPtr() const { return _inner; }
    // The innermost error of the Inner() chain (this one when there is none).
    const Error& BaseError() const;
    std::string StackTraceText() const;
    // Full type name + ": " + message, the inner errors, then the stack trace captured at construction.
    std::string FullText() const;

  protected:
    struct WithParam
    {
    };
    Error(WithParam, std::string paramName, std::string message, std::exception_ptr inner);

  private:
    void AttachInner(std::exception_ptr inner);

    std::string _message;
    std::string _paramName;
    std::exception_ptr _inner;
    const Error* _innerError = nullptr;
    StackTrace::Frames _frames;
};

class ArgumentError : public Error
{
  public:
    ArgumentError(std::string paramName, std::string message = "Value does not fall within the expected range.",
                  std::exception_ptr inner = nullptr);
};

class ArgumentNullError : public ArgumentError
{
  public:
    explicit ArgumentNullError(std::string paramName, std::string message = "Value cannot be null.");
};

class ArgumentOutOfRangeError : public ArgumentError
{
  public:
    explicit ArgumentOutOfRangeError(std::string paramName,
                                     std::string message = "Specified argument was out of the range of valid values.");
};

class InvalidOperationError : public Error
{
  public:
    explicit InvalidOperationError(
        std::string message = "Operation is not valid due to the current state of the object.",
        std::exception_ptr inner = nullptr);
};

class OperationCanceledError : public Error
{
  public:
    explicit OperationCanceledError(std::string message = "The operation was canceled.",
                                    std::exception_ptr inner = nullptr);
};

class TaskCanceledError : public OperationCanceledError
{
  public:
    explicit TaskCanceledError(std::string message = "A task was canceled.", std::exception_ptr inner = nullptr);
};

class TimeoutError : public Error
{
  public:
    explicit TimeoutError(std::string message = "The operation has timed out.", std::exception_ptr inner = nullptr);
};

class FormatError : public Error
{
  public:
    explicit FormatError(std::string message = "Input string was not in a correct format.",
                         std::exception_ptr inner = nullptr);
};

class NotSupportedError : public Error
{
  public:
    explicit NotSupportedError(std::string message = "Specified method is not supported.",
                               std::exception_ptr inner = nullptr);
};

class KeyNotFoundError : public Error
{
  public:
    explicit KeyNotFoundError(std::string message = "The given key was not present in the dictionary.",
                              std::exception_ptr inner = nullptr);
};

class IOError : public Error
{
  public:
    explicit IOError(std::string message = "I/O error occurred.", std::exception_ptr inner = nullptr);
};

class FileNotFoundError : public IOError
{
  public:
    explicit FileNotFoundError(std::string message = "Unable to find the specified file.",
                               std::exception_ptr inner = nullptr);
};

class DirectoryNotFoundError : public IOError
{
  public:
    explicit DirectoryNotFoundError(std::string message = "Could not find a part of the path.",
                                    std::exception_ptr inner = nullptr);
};

class EndOfStreamError : public IOError
{
  public:
    explicit EndOfStreamError(std::string message = "Unable to read beyond the end of the stream.",
                              std::exception_ptr inner = nullptr);
};

class InvalidDataError : public Error
{
  public:
    explicit InvalidDataError(std::string message = "Found invalid data while decoding.",
                              std::exception_ptr inner = nullptr);
};

class JsonError : public Error
{
  public:
    explicit JsonError(std::string message = "The JSON value is not valid.", std::exception_ptr inner = nullptr);
};

class MissingReferenceError : public Error
{
  public:
    explicit MissingReferenceError(
        std::string message = "The object has been destroyed but you are still trying to access it.",
        std::exception_ptr inner = nullptr);
};

// Several errors at once (a task that waited on others). Inner() is the first; BaseError() its innermost.
class AggregateError : public Error
{
  public:
    explicit AggregateError(std::vector<std::exception_ptr> inners,
                            std::string message = "One or more errors occurred.");

    const std::vector<std::exception_ptr>& Inners() const { return _inners; }

  private:
    std::vector<std::exception_ptr> _inners;
};

// The engine error behind any caught exception (non-engine ones wrapped); for `catch (...)` sites that log.
std::exception_ptr ToEngineError(std::exception_ptr error);

} // namespace Engine::Core
