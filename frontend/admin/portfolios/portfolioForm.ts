// The editable business data of a portfolio, its defaults, choice lists and step rules.

/** A stored portfolio as the service returns it; fields the views read are typed, the rest stay unknown. */
export interface Portfolio {
  id?: number;
  name?: string;
  description?: string | null;
  user_role?: string | null;
  role?: string;
  is_active?: boolean | number;
  is_default?: boolean | number;
  created_at?: string | null;
  updated_at?: string | null;
  client_count?: number | string;
  invoice_count?: number | string;
  total_revenue?: number | string;
  currency?: string | null;
  logo_url?: string | null;
  users?: unknown[];
  settings?: { currency?: string; timezone?: string; [field: string]: unknown } | null;
  stats?: unknown;
  [field: string]: unknown;
}

export const PORTFOLIO_FIELDS = [
  'name',
  'description',
  'trading_name',
  'company_type',
  'industry',
  'registration_number',
  'tax_number',
  'registration_date',
  'phone_number',
  'email',
  'website_url',
  'address_street',
  'address_city',
  'address_province',
  'address_postal_code',
  'address_country',
  'currency',
  'timezone',
  'color_primary',
  'color_secondary',
  'color_tertiary',
  'status',
  'notes',
] as const;

export type PortfolioField = (typeof PORTFOLIO_FIELDS)[number];
export type PortfolioForm = Record<PortfolioField, string>;

export const CREATE_DEFAULTS: PortfolioForm = {
  name: '',
  description: '',
  trading_name: '',
  company_type: 'private_company',
  industry: '',
  registration_number: '',
  tax_number: '',
  registration_date: '',
  phone_number: '',
  email: '',
  website_url: '',
  address_street: '',
  address_city: '',
  address_province: '',
  address_postal_code: '',
  address_country: 'South Africa',
  currency: 'ZAR',
  timezone: 'Africa/Johannesburg',
  color_primary: '#1b4c76',
  color_secondary: '#d9eb94',
  color_tertiary: '#1b4c76',
  status: 'active',
  notes: '',
};

export const COMPANY_TYPES: Array<{ value: string; label: string }> = [
  { value: 'private_company', label: 'Private Company' },
  { value: 'public_company', label: 'Public Company' },
  { value: 'close_corporation', label: 'Close Corporation' },
  { value: 'sole_proprietorship', label: 'Sole Proprietorship' },
  { value: 'partnership', label: 'Partnership' },
  { value: 'npc', label: 'Non-Profit Company' },
  { value: 'other', label: 'Other' },
];

export const INDUSTRIES = [
  'Technology',
  'Finance',
  'Healthcare',
  'Manufacturing',
  'Retail',
  'Construction',
  'Agriculture',
  'Education',
  'Hospitality',
  'Professional Services',
  'Other',
];

export const PROVINCES = [
  'Eastern Cape',
  'Free State',
  'Gauteng',
  'KwaZulu-Natal',
  'Limpopo',
  'Mpumalanga',
  'Northern Cape',
  'North West',
  'Western Cape',
];

export const CURRENCIES: Array<{ value: string; label: string }> = [
  { value: 'ZAR', label: 'South African Rand (ZAR)' },
  { value: 'USD', label: 'US Dollar (USD)' },
  { value: 'EUR', label: 'Euro (EUR)' },
  { value: 'GBP', label: 'British Pound (GBP)' },
];

export const TIMEZONES = ['Africa/Johannesburg', 'Africa/Cape_Town', 'UTC'];

export const LOGO_MAX_BYTES = 5 * 1024 * 1024;
export const LOGO_TYPES = ['image/png', 'image/jpeg', 'image/jpg', 'image/webp', 'image/gif'];

const REQUIRED_CREATE: Record<number, PortfolioField[]> = {
  1: ['name', 'trading_name', 'company_type', 'industry', 'registration_date'],
  2: ['phone_number', 'email'],
  3: ['address_street', 'address_city', 'address_province', 'address_postal_code'],
  4: [],
};

/** Whether the required fields of `step` are filled; the edit dialog does not require a registration date. */
export function isStepValid(form: PortfolioForm, step: number, mode: 'create' | 'edit'): boolean {
  const required = (REQUIRED_CREATE[step] ?? []).filter((field) => !(mode === 'edit' && field === 'registration_date'));
  return required.every((field) => String(form[field] ?? '').trim() !== '');
}

/** Typing a name copies it into the trading name while that is empty or still follows the name. */
export function withNameChange(form: PortfolioForm, name: string): PortfolioForm {
  const follows = form.trading_name === '' || form.trading_name === form.name;
  return { ...form, name, trading_name: follows ? name : form.trading_name };
}

function text(value: unknown): string {
  return value === undefined || value === null ? '' : String(value);
}

/** The edit dialog's starting values for a stored portfolio record. */
export function formFromPortfolio(record: Portfolio): PortfolioForm {
  const form = {} as PortfolioForm;
  for (const field of PORTFOLIO_FIELDS) form[field] = text(record[field]);
  const settings = record.settings && typeof record.settings === 'object' ? record.settings : {};
  form.company_type = text(record.company_type) || 'private_company';
  form.address_country = text(record.address_country) || 'South Africa';
  form.currency = text(record.currency) || text(settings.currency) || 'ZAR';
  form.timezone = text(record.timezone) || text(settings.timezone) || 'Africa/Johannesburg';
  form.color_primary = text(record.color_primary) || '#0073EA';
  form.color_secondary = text(record.color_secondary) || '#C5C7D0';
  form.color_tertiary = text(record.color_tertiary) || '#00C875';
  form.status = text(record.status) || 'active';
  return form;
}

/**
 * The fields the user changed since the dialog opened. Comparing with the starting form rather than
 * the stored record keeps defaults filled in for absent fields (colours, blanks) from being written
 * over a sparse record the user did not touch.
 */
export function portfolioChanges(
  form: PortfolioForm,
  initial: PortfolioForm,
  removeLogo: boolean,
): Record<string, string | null> {
  const changes: Record<string, string | null> = {};
  for (const field of PORTFOLIO_FIELDS) {
    if (form[field] !== initial[field]) changes[field] = form[field];
  }
  if (removeLogo) {
    changes.logo_url = null;
    changes.logoUrl = null;
  }
  return changes;
}

/** "Selected: a.png (12.3 KB)". */
export function describeLogoFile(file: { name: string; size: number }): string {
  return `Selected: ${file.name} (${(file.size / 1024).toFixed(1)} KB)`;
}

/** Why a chosen logo file is refused, or null when it is accepted. */
export function logoFileProblem(file: { type: string; size: number }): string | null {
  if (file.size > LOGO_MAX_BYTES) return 'Logo file exceeds 5MB limit';
  if (file.type && !LOGO_TYPES.includes(file.type)) return 'Logo must be a PNG, JPG, WebP or GIF image';
  return null;
}
