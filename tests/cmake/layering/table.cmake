# Two folders: high links low.
set(LAYERING_FOLDERS "low;high")
set(LAYERING_ALLOWED_low "")
set(LAYERING_ALLOWED_high "low")
