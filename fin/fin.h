// The statement engine's public interface.
#pragma once

#include "fin/amount.h"
#include "fin/codepage.h"
#include "fin/compare.h"
#include "fin/date.h"
#include "fin/delimited.h"
#include "fin/file_io.h"
#include "fin/file_routines.h"
#include "fin/institution_directory.h"
#include "fin/model.h"
#include "fin/reader.h"
#include "fin/text.h"
#include "fin/validate.h"
#include "fin/writer.h"
