/** Phone numbers typed at registration, normalised to E.164 before they are sent. */

export const COUNTRY_CODES: ReadonlyArray<{ code: string; label: string }> = [
  { code: '27', label: 'South Africa (+27)' },
  { code: '1', label: 'United States (+1)' },
  { code: '44', label: 'United Kingdom (+44)' },
  { code: '234', label: 'Nigeria (+234)' },
  { code: '254', label: 'Kenya (+254)' },
  { code: '91', label: 'India (+91)' },
  { code: '61', label: 'Australia (+61)' },
  { code: '49', label: 'Germany (+49)' },
  { code: '33', label: 'France (+33)' },
  { code: '353', label: 'Ireland (+353)' },
];

const SEPARATORS = /[\s\-()]/g;

/** Keeps an optional leading "+" and at most 16 further characters of digits. */
export function cleanPhone(input: string): string {
  if (!input) return '';
  const stripped = input.replace(SEPARATORS, '');
  const hadPlus = stripped.startsWith('+');
  const body = stripped
    .replace(/[^\d+]/g, '')
    .replace(/^\+/, '')
    .replace(/^\++/, '')
    .slice(0, 16);
  return hadPlus ? `+${body}` : body;
}

/** Empty, or an optional "+" and 1 to 16 digits. */
export function isPhoneFormatValid(input: string): boolean {
  if (!input) return true;
  return /^\+?\d{1,16}$/.test(input.replace(SEPARATORS, ''));
}

/**
 * The number in E.164 form, or undefined when nothing usable is left. `choice` is the country
 * picked in the form ("auto" uses `detected`).
 */
export function toE164(input: string, choice = 'auto', detected = '27'): string | undefined {
  const cleaned = cleanPhone(input);
  if (!cleaned) return undefined;
  if (/^\+[1-9]\d{0,15}$/.test(cleaned)) return cleaned;

  const allDigits = cleaned.replace(/\D/g, '');
  const digits = allDigits.replace(/^0+/, '');
  if (!digits) return undefined;
  const asE164 = (value: string) => {
    const first16 = value.slice(0, 16);
    return /^[1-9]/.test(first16) ? `+${first16}` : undefined;
  };
  // A leading 0 is the national trunk prefix ("082 ...", "011 ..."): the rest is a local number,
  // even when it happens to start like a country code (011 is Johannesburg, not +1).
  const national = allDigits.startsWith('0');
  if (!national && COUNTRY_CODES.some(({ code }) => digits.startsWith(code) && digits.length > code.length)) {
    return asE164(digits);
  }
  const country = (choice === 'auto' ? detected : choice) || '27';
  return asE164(country + digits);
}

const REGION_CODES: Record<string, string> = {
  ZA: '27',
  US: '1',
  CA: '1',
  GB: '44',
  NG: '234',
  KE: '254',
  IN: '91',
  AU: '61',
  DE: '49',
  FR: '33',
  IE: '353',
};

/** The dialling code suggested by the browser's time zone and language; "27" when unknown. */
export function detectCountryCode(timeZone?: string, language?: string): string {
  try {
    const zone = timeZone ?? Intl.DateTimeFormat().resolvedOptions().timeZone;
    const lang = language ?? (typeof navigator === 'undefined' ? '' : navigator.language);
    if (zone === 'Africa/Johannesburg') return '27';
    const region = (lang ?? '').split('-')[1]?.toUpperCase() ?? '';
    return REGION_CODES[region] ?? '27';
  } catch {
    return '27';
  }
}
