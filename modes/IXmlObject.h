#pragma once
// An object that writes itself as one child element and reads itself back.
#include <pugixml.hpp>

class IXmlObject {
public:
    // Appends the object's own element to `parent`; 1.
    virtual int Save(pugi::xml_node parent) = 0;
    // Reads the object from its element; 1.
    virtual int Load(pugi::xml_node node) = 0;

protected:
    ~IXmlObject() = default;
};
