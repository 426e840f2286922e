/*
 * Implements the engine's exception types and the chain of causes they carry. A new error stores
 * its message, captures stack frames and passes its cause through ToEngineError, so that each link
 * can be read as an Error even if a foreign exception started the chain. BaseError and FullText
 * then walk the chain by plain pointers, without rethrowing. The concrete types mostly just
 * forward to their base; ArgumentError adds a parameter name and AggregateError a list of causes.
 */
#include "platform/core/Errors.h"

#include "platform/core/Demangle.h"

namespace Engine::Core
{
namespace
{
// Stands for a non-engine exception inside an engine error chain, keeping its C++ type name.
class ForeignError : public Error
{
  public:
    ForeignError(std::string typeName, std::string fullTypeName, std::string message)
        : Error(std::move(message)), _typeName(std::move(typeName)), _fullTypeName(std::move(fullTypeName))
    {
    }

    // Overridden because the base versions read the dynamic type and would report ForeignError
    // instead of the wrapped exception's type.
    std::string TypeName() const override { return _typeName; }
    std::string FullTypeName() const override { return _fullTypeName; }

  private:
    std::string _typeName;
    std::string _fullTypeName;
};

std::string WithParamSuffix(std::string message, const std::string& paramName)
{
    if (paramName.empty())
        return message;
    return message + " (Parameter '" + paramName + "')";
}
} // namespace

// Null stays null, and an engine error comes back as the same pointer, keeping its own causes and
// frames. Anything else is replaced by a ForeignError.
std::exception_ptr ToEngineError(std::exception_ptr error)
{
    if (!error)
        return error;
    try
    {
        // An exception_ptr does not reveal what it holds, so it is rethrown and sorted by the
        // handlers. Error must be caught before std::exception, or an engine error that derives
        // from the latter would be wrapped as well.
        std::rethrow_exception(error);
    }
    catch (const Error&)
    {
        return error;
    }
    catch (const std::exception& e)
    {
        // typeid on the reference gives the thrown type, not std::exception: a std::runtime_error
        // keeps its own name, and its what() text becomes the message.
        return std::make_exception_ptr(ForeignError(ShortTypeName(typeid(e)), DottedTypeName(typeid(e)), e.what()));
    }
    catch (...)
    {
        return std::make_exception_ptr(ForeignError("UnknownError", "UnknownError", "An unknown error was thrown."));
    }
}

Error::Error(std::string message, std::exception_ptr inner)
    : _message(std::move(message)), _frames(StackTrace::Capture(1))
{
    AttachInner(std::move(inner));
}

// The suffix is built from paramName before the name is moved into its field. Members are
// initialised in declaration order, so _message must stay declared before _paramName, or the
// suffix would read a moved-from string.
Error::Error(WithParam, std::string paramName, std::string message, std::exception_ptr inner)
    : _message(WithParamSuffix(std::move(message), paramName)), _paramName(std::move(paramName)),
      _frames(StackTrace::Capture(1))
{
    AttachInner(std::move(inner));
}

Error::~Error() = default;

void Error::AttachInner(std::exception_ptr inner)
{
    // Stored before the rethrow below, since _innerError will point into the object that _inner
    // keeps alive.
    _inner = ToEngineError(std::move(inner));
    if (!_inner)
        return;
    try
    {
        std::rethrow_exception(_inner);
    }
    catch (const Error& e)
    {
        // The exception object lives as long as _inner holds it, so the pointer stays valid.
        _innerError = &e;
    }
    catch (...)
    {
    }
}

const char* Error::what() const noexcept
{
    return _message.c_str();
}

std::string Error::TypeName() const
{
    // typeid sees the most derived class, so a new error type gets its name without an override.
    return ShortTypeName(typeid(*this));
}

std::string Error::FullTypeName() const
{
    return DottedTypeName(typeid(*this));
}

// Returns this error itself when it has no cause. The reference points into the chain, so it must
// not outlive this error.
const Error& Error::BaseError() const
{
    const Error* current = this;
    while (current->Inner() != nullptr)
        current = current->Inner();
    return *current;
}

std::string Error::StackTraceText() const
{
    return StackTrace::Describe(_frames);
}

// Gives one line from the outermost error to the innermost, such as "A: failed ---> B: cause",
// then the frames of this error alone; those of the causes are not added.
std::string Error::FullText() const
{
    std::string text = FullTypeName() + ": " + _message;
    for (const Error* inner = Inner(); inner != nullptr; inner = inner->Inner())
        text += " ---> " + inner->FullTypeName() + ": " + inner->Message();
    text += '\n';
    text += StackTraceText();
    return text;
}

ArgumentError::ArgumentError(std::string paramName, std::string message, std::exception_ptr inner)
    : Error(WithParam{}, std::move(paramName), std::move(message), std::move(inner))
{
}

ArgumentNullError::ArgumentNullError(std::string paramName, std::string message)
    : ArgumentError(std::move(paramName), std::move(message))
{
}

ArgumentOutOfRangeError::ArgumentOutOfRangeError(std::string paramName, std::string message)
    : ArgumentError(std::move(paramName), std::move(message))
{
}

InvalidOperationError::InvalidOperationError(std::string message, std::exception_ptr inner)
    : Error(std::move(message), std::move(inner))
{
}

OperationCanceledError::OperationCanceledError(std::string message, std::exception_ptr inner)
    : Error(std::move(message), std::move(inner))
{
}

// Deriving from OperationCanceledError lets a handler for that type catch cancelled tasks too.
TaskCanceledError::TaskCanceledError(std::string message, std::exception_ptr inner)
    : OperationCanceledError(std::move(message), std::move(inner))
{
}

TimeoutError::TimeoutError(std::string message, std::exception_ptr inner) : Error(std::move(message), std::move(inner))
{
}

FormatError::FormatError(std::string message, std::exception_ptr inner) : Error(std::move(message), std::move(inner)) {}

NotSupportedError::NotSupportedError(std::string message, std::exception_ptr inner)
    : Error(std::move(message), std::move(inner))
{
}

KeyNotFoundError::KeyNotFoundError(std::string message, std::exception_ptr inner)
    : Error(std::move(message), std::move(inner))
{
}

IOError::IOError(std::string message, std::exception_ptr inner) : Error(std::move(message), std::move(inner)) {}

// This and the next two types build on IOError, so a handler for IOError catches them as well.
FileNotFoundError::FileNotFoundError(std::string message, std::exception_ptr inner)
    : IOError(std::move(message), std::move(inner))
{
}

DirectoryNotFoundError::DirectoryNotFoundError(std::string message, std::exception_ptr inner)
    : IOError(std::move(message), std::move(inner))
{
}

EndOfStreamError::EndOfStreamError(std::string message, std::exception_ptr inner)
    : IOError(std::move(message), std::move(inner))
{
}

InvalidDataError::InvalidDataError(std::string message, std::exception_ptr inner)
    : Error(std::move(message), std::move(inner))
{
}

JsonError::JsonError(std::string message, std::exception_ptr inner) : Error(std::move(message), std::move(inner)) {}

MissingReferenceError::MissingReferenceError(std::string message, std::exception_ptr inner)
    : Error(std::move(message), std::move(inner))
{
}

// The first cause also becomes the ordinary inner error, so BaseError and FullText follow that one
// and do not visit the others. An empty list leaves no inner error.
AggregateError::AggregateError(std::vector<std::exception_ptr> inners, std::string message)
    : Error(std::move(message), inners.empty() ? nullptr : inners.front())
{
    // Converts each cause in its given order, null entries staying null. A foreign first cause is
    // wrapped a second time here, so its entry is a different object from the one the inner error
    // points to.
    for (auto& inner : inners)
        _inners.push_back(ToEngineError(inner));
}

} // namespace Engine::Core
