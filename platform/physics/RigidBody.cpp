/*
 * Lists the rigid body's stored fields, building the list on the first call and returning the same
 * one afterwards.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/Fields.h"

namespace Engine::Physics
{

const Core::FieldList& RigidBody::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<RigidBody>()
                                            .Add("_isKinematic", &RigidBody::_isKinematic)
                                            .Add("_velocity", &RigidBody::_velocity);
    return list;
}

} // namespace Engine::Physics
