#pragma once

namespace Engine::UI
{

class PointerEventData;
class UiEventData;

// The handler interfaces the event system delivers to. A component implements the ones it needs; an event goes to
// the first object (from the hit object upwards) with a handler of its kind and to every enabled handler there.

class IPointerEnterHandler
{
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};

class IPointerExitHandler
{
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};

class IPointerDownHandler
{
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};

class IPointerUpHandler
{
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};

class IPointerClickHandler
{
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};

class IInitializePotentialDragHandler
{
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};

class IBeginDragHandler
{
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};

class IDragHandler
{
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};

class IEndDragHandler
{
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

class IDropHandler
{
  public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& data) = 0;
};

class IScrollHandler
{
  public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& data) = 0;
};

class ISelectHandler
{
  public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(UiEventData& data) = 0;
};

class IDeselectHandler
{
  public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(UiEventData& data) = 0;
};

class ISubmitHandler
{
  public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit(UiEventData& data) = 0;
};

class ICancelHandler
{
  public:
    virtual ~ICancelHandler() = default;
    virtual void OnCancel(UiEventData& data) = 0;
};

class IMoveHandler
{
  public:
    virtual ~IMoveHandler() = default;
    virtual void OnMove(UiEventData& data) = 0;
};

// Every frame to the selected object (text input reads its keys here).
class IUpdateSelectedHandler
{
  public:
    virtual ~IUpdateSelectedHandler() = default;
    virtual void OnUpdateSelected(UiEventData& data) = 0;
};

} // namespace Engine::UI
