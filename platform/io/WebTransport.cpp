/*
 * Holds the virtual destructor through which transports are deleted as WebTransport.
 */
#include "platform/io/WebTransport.h"

namespace Engine::IO
{

WebTransport::~WebTransport() = default;

} // namespace Engine::IO
