/*
 * Maps type names to creator functions and uses the map to turn a name into a new, empty property
 * value. The constructor publishes the object as the shared instance, then fills the map through
 * registerCreator; create later looks a name up and calls the function it finds. Two function
 * templates supply the built-in creators, one for values that need nothing and one for values that
 * keep the content manager.
 */
#include "engine/core/CPropertyDataFactory.h"

#include "engine/core/CPropertyDataAtlasTexture.h"
#include "engine/core/CPropertyDataBool.h"
#include "engine/core/CPropertyDataColor.h"
#include "engine/core/CPropertyDataColorf.h"
#include "engine/core/CPropertyDataFloat.h"
#include "engine/core/CPropertyDataFont.h"
#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataProperties.h"
#include "engine/core/CPropertyDataRect.h"
#include "engine/core/CPropertyDataSound.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/core/CPropertyDataStringWArray.h"
#include "engine/core/CPropertyDataVector2d.h"
#include "engine/core/CPropertyDataVector3d.h"

namespace corvado {

namespace {

// Takes the manager only to fit the Creator signature and drops it; a CPropertyDataProperties made
// here therefore starts with no bag.
template <class T>
CPropertyRef makeEmpty(IContentResolver*)
{
    return CPropertyRef(new T);
}

// Passes the manager on to the new value, which refers to content and keeps the manager with it.
template <class T>
CPropertyRef makeReference(IContentResolver* manager)
{
    return CPropertyRef(new T(manager));
}

} // namespace

CPropertyDataFactory::CPropertyDataFactory()
{
    // Anything reached from here that asks for the factory gets this one.
    CSingleton<CPropertyDataFactory>::publish(this);
    registerCreator(L"bool", &makeEmpty<CPropertyDataBool>);
    registerCreator(L"int", &makeEmpty<CPropertyDataInt>);
    registerCreator(L"float", &makeEmpty<CPropertyDataFloat>);
    registerCreator(L"color", &makeEmpty<CPropertyDataColor>);
    registerCreator(L"colorf", &makeEmpty<CPropertyDataColorf>);
    registerCreator(L"vector2d", &makeEmpty<CPropertyDataVector2d>);
    registerCreator(L"vector3d", &makeEmpty<CPropertyDataVector3d>);
    registerCreator(L"rect", &makeEmpty<CPropertyDataRect>);
    registerCreator(L"string", &makeEmpty<CPropertyDataString>);
    registerCreator(L"stringw", &makeEmpty<CPropertyDataStringW>);
    registerCreator(L"stringwArray", &makeEmpty<CPropertyDataStringWArray>);
    registerCreator(L"font", &makeReference<CPropertyDataFont>);
    registerCreator(L"atlasTexture", &makeReference<CPropertyDataAtlasTexture>);
    registerCreator(L"sound", &makeReference<CPropertyDataSound>);
    registerCreator(L"properties", &makeEmpty<CPropertyDataProperties>);
}

CPropertyDataFactory::~CPropertyDataFactory() = default;

CPropertyRef CPropertyDataFactory::create(const core::stringw& typeName, IContentResolver* manager) const
{
    // Names are compared exactly, case included, so with the built-in names L"Int" finds nothing
    // and yields a null reference.
    const auto found = creators.find(typeName);
    return found == creators.end() ? CPropertyRef() : found->second(manager);
}

bool CPropertyDataFactory::registerCreator(const core::stringw& typeName, Creator creator)
{
    // Refused here because create calls whatever it finds without a null check.
    if (!creator)
        return false;
    // emplace leaves an existing entry alone: registering L"int" a second time returns false and
    // the first creator stays.
    return creators.emplace(typeName, creator).second;
}

} // namespace corvado
