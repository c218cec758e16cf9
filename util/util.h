// Support utilities: frame timer, media file search and string copies, failure trace.
#pragma once
