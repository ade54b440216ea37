-- The tool's two procedures as SQL functions returning a table. Keep them behaving as their
-- SQLite twins in ../sqlite/procedures.sql.

-- "E" directory settings of i_id; "B" the user code when user and password match; "C" the
-- user code of an existing user. Every option answers the same four columns.
CREATE FUNCTION "PRC_QDR_AUTHENTICATION"(i_operation text, i_option text, i_id integer,
    i_user text, i_password text)
  RETURNS TABLE("PATH" text, "USER_STRING" text, "SECURITY" integer, "CodUsuario" integer)
  LANGUAGE sql STABLE AS $$
SELECT s."PATH" AS "PATH", s."USER_STRING" AS "USER_STRING", s."SECURITY" AS "SECURITY", NULL::integer AS "CodUsuario"
  FROM "DIRECTORY_SETTINGS" s
  WHERE i_operation = 'S' AND i_option = 'E' AND s."ID" = i_id
UNION ALL
SELECT NULL::text, NULL::text, NULL::integer, u."CodUsuario"
  FROM "USERS" u
  WHERE i_operation = 'S' AND i_option = 'B' AND u."UserName" = i_user AND u."Clave" = i_password
UNION ALL
SELECT NULL::text, NULL::text, NULL::integer, u."CodUsuario"
  FROM "USERS" u
  WHERE i_operation = 'S' AND i_option = 'C' AND u."UserName" = i_user
$$;

-- The user's record with profile, superior and the ten lookups in the language i_language.
CREATE FUNCTION "PRC_USERS"(i_operation text, i_option text, i_codusuario integer,
    i_language integer)
  RETURNS TABLE(
    "CodUsuario" integer,
    "UName" text,
    "UserName" text,
    "CodPerfil" integer,
    "DES_PERFIL" text,
    "Clave" text,
    "FecExpiracion" timestamp,
    "Address1" text,
    "Address2" text,
    "Address3" text,
    "Phone1" text,
    "Phone2" text,
    "Phone3" text,
    "Ext" text,
    "Fax" text,
    "Mobil" text,
    "EMail" text,
    "CodJefeInm" integer,
    "DES_JEFEINMEDATO" text,
    "UsuaComments" text,
    "ULA" integer,
    "Nivel" integer,
    "USER_ACTIVE" integer,
    "USER_BIRTHDATE" timestamp,
    "USER_IMAGE" text,
    "USER_LANGUAGE" text,
    "PROFILEID" integer,
    "identity_type" text,
    "ROL1" integer,
    "ROL2" integer,
    "CodDepto" integer,
    "DES_DEPARTAMENTO" text,
    "NUMBERDEPID" integer,
    "DES_NUMBERDEP" text,
    "COUNTRYID" integer,
    "DES_COUNTRY" text,
    "CITYID" integer,
    "DES_CITY" text,
    "SITEID" integer,
    "DES_SITE" text,
    "BUILDINGID" integer,
    "DES_BUILDING" text,
    "FLOORID" integer,
    "DES_FLOOR" text,
    "COMPANYID" integer,
    "DES_COMPANY" text,
    "Cha_id" integer,
    "DES_CARGO" text,
    "USS_ID" integer,
    "DES_USER_STATUS" text)
  LANGUAGE sql STABLE AS $$
SELECT u."CodUsuario" AS "CodUsuario",
       u."UName" AS "UName",
       u."UserName" AS "UserName",
       u."CodPerfil" AS "CodPerfil",
       p."DES_PERFIL" AS "DES_PERFIL",
       u."Clave" AS "Clave",
       u."FecExpiracion" AS "FecExpiracion",
       u."Address1" AS "Address1",
       u."Address2" AS "Address2",
       u."Address3" AS "Address3",
       u."Phone1" AS "Phone1",
       u."Phone2" AS "Phone2",
       u."Phone3" AS "Phone3",
       u."Ext" AS "Ext",
       u."Fax" AS "Fax",
       u."Mobil" AS "Mobil",
       u."EMail" AS "EMail",
       u."CodJefeInm" AS "CodJefeInm",
       b."UName" AS "DES_JEFEINMEDATO",
       u."UsuaComments" AS "UsuaComments",
       u."ULA" AS "ULA",
       u."Nivel" AS "Nivel",
       u."USER_ACTIVE" AS "USER_ACTIVE",
       u."USER_BIRTHDATE" AS "USER_BIRTHDATE",
       u."USER_IMAGE" AS "USER_IMAGE",
       u."USER_LANGUAGE" AS "USER_LANGUAGE",
       u."PROFILEID" AS "PROFILEID",
       u."identity_type" AS "identity_type",
       u."ROL1" AS "ROL1",
       u."ROL2" AS "ROL2",
       u."CodDepto" AS "CodDepto",
       l0."DESCRIPTION" AS "DES_DEPARTAMENTO",
       u."NUMBERDEPID" AS "NUMBERDEPID",
       l1."DESCRIPTION" AS "DES_NUMBERDEP",
       u."COUNTRYID" AS "COUNTRYID",
       l2."DESCRIPTION" AS "DES_COUNTRY",
       u."CITYID" AS "CITYID",
       l3."DESCRIPTION" AS "DES_CITY",
       u."SITEID" AS "SITEID",
       l4."DESCRIPTION" AS "DES_SITE",
       u."BUILDINGID" AS "BUILDINGID",
       l5."DESCRIPTION" AS "DES_BUILDING",
       u."FLOORID" AS "FLOORID",
       l6."DESCRIPTION" AS "DES_FLOOR",
       u."COMPANYID" AS "COMPANYID",
       l7."DESCRIPTION" AS "DES_COMPANY",
       u."Cha_id" AS "Cha_id",
       l8."DESCRIPTION" AS "DES_CARGO",
       u."USS_ID" AS "USS_ID",
       l9."DESCRIPTION" AS "DES_USER_STATUS"
  FROM "USERS" u
  LEFT JOIN "PROFILES" p ON p."CodPerfil" = u."CodPerfil"
  LEFT JOIN "USERS" b ON b."CodUsuario" = u."CodJefeInm"
  LEFT JOIN "DEPARTMENTS" l0 ON l0."ID" = u."CodDepto" AND l0."LANGUAGE_ID" = i_language
  LEFT JOIN "NUMBERDEPS" l1 ON l1."ID" = u."NUMBERDEPID" AND l1."LANGUAGE_ID" = i_language
  LEFT JOIN "COUNTRIES" l2 ON l2."ID" = u."COUNTRYID" AND l2."LANGUAGE_ID" = i_language
  LEFT JOIN "CITIES" l3 ON l3."ID" = u."CITYID" AND l3."LANGUAGE_ID" = i_language
  LEFT JOIN "SITES" l4 ON l4."ID" = u."SITEID" AND l4."LANGUAGE_ID" = i_language
  LEFT JOIN "BUILDINGS" l5 ON l5."ID" = u."BUILDINGID" AND l5."LANGUAGE_ID" = i_language
  LEFT JOIN "FLOORS" l6 ON l6."ID" = u."FLOORID" AND l6."LANGUAGE_ID" = i_language
  LEFT JOIN "COMPANIES" l7 ON l7."ID" = u."COMPANYID" AND l7."LANGUAGE_ID" = i_language
  LEFT JOIN "CARGOS" l8 ON l8."ID" = u."Cha_id" AND l8."LANGUAGE_ID" = i_language
  LEFT JOIN "USER_STATUSES" l9 ON l9."ID" = u."USS_ID" AND l9."LANGUAGE_ID" = i_language
  WHERE i_operation = 'S' AND i_option = 'C' AND u."CodUsuario" = i_codusuario
$$;
