// The service catalogue as the views hold it: entries and groups read from the service's product
// and category records, the filters, the per-currency figures and the request bodies.
import { decimalText, readDecimal } from '@/core/lib/money';

export type BillingType = 'one_off' | 'recurring';

export interface CatalogueEntry {
  id: number;
  group_id: number | null;
  category_id: number | null;
  category: string;
  name: string;
  description: string;
  price: string;
  currency: string;
  sku: string;
  usage_count: number;
  billing_type: BillingType;
  billing_period: string;
  is_active: boolean;
  deleted_at: string | null;
  created_at: string | null;
  updated_at: string | null;
  /** The colour of the entry's group name. */
  color: string;
}

export interface ServiceGroup {
  id: number;
  name: string;
  description: string;
  is_active: boolean;
  product_count: number;
  created_at: string | null;
  updated_at: string | null;
  color: string;
}

export interface Pagination {
  current_page: number;
  total_pages: number;
  total: number;
}

export const CATALOGUE_CURRENCIES = ['ZAR', 'USD', 'EUR', 'GBP'];
export const UNCATEGORISED = 'Uncategorised';

/** A stable colour per group name, the same on every machine. */
export function groupColour(name: string): string {
  let h = 0;
  for (let i = 0; i < name.length; i += 1) {
    // `h << 5` works on h as a signed 32-bit integer; the sum itself is exact (not wrapped).
    h = name.charCodeAt(i) + ((h << 5) - h);
  }
  return `hsl(${Math.abs(h) % 360}, 65%, 55%)`;
}

// The service stores flags as 0/1; a boolean true from another backend means the same.
function activeFlag(value: unknown): boolean {
  return value === 1 || value === true || value === '1';
}

function dateText(value: unknown): string | null {
  if (typeof value !== 'string' || value === '') return null;
  return value.replace(' ', 'T');
}

function idOrNull(value: unknown): number | null {
  if (value === undefined || value === null || value === '') return null;
  const id = Number(value);
  return Number.isFinite(id) ? id : null;
}

export function toCatalogueEntry(raw: Record<string, unknown>): CatalogueEntry {
  const groupId = idOrNull(raw.category_id);
  const category = String(raw.category_name || '') || (typeof raw.category === 'string' ? raw.category : '') || UNCATEGORISED;
  return {
    id: Number(raw.id),
    group_id: groupId,
    category_id: groupId,
    category,
    name: String(raw.name ?? ''),
    description: raw.description ? String(raw.description) : '',
    price: raw.unit_price === undefined || raw.unit_price === null || raw.unit_price === '' ? '0' : String(raw.unit_price),
    currency: raw.currency ? String(raw.currency) : 'ZAR',
    sku: raw.sku ? String(raw.sku) : '',
    usage_count: Number(raw.usage_count) || 0,
    billing_type: raw.billing_type === 'recurring' ? 'recurring' : 'one_off',
    billing_period: raw.billing_period ? String(raw.billing_period) : '',
    is_active: activeFlag(raw.is_active),
    deleted_at: dateText(raw.deleted_at),
    created_at: dateText(raw.created_at),
    updated_at: dateText(raw.updated_at),
    color: groupColour(category),
  };
}

export function toServiceGroup(raw: Record<string, unknown>): ServiceGroup {
  const name = String(raw.name ?? '');
  return {
    id: Number(raw.id),
    name,
    description: raw.description ? String(raw.description) : '',
    is_active: activeFlag(raw.is_active),
    product_count: Number(raw.product_count) || 0,
    created_at: dateText(raw.created_at),
    updated_at: dateText(raw.updated_at),
    color: groupColour(name),
  };
}

export function readPagination(raw: unknown): Pagination | null {
  if (!raw || typeof raw !== 'object') return null;
  const page = raw as Record<string, unknown>;
  return {
    current_page: Number(page.current_page) || 1,
    total_pages: Number(page.total_pages) || 1,
    total: Number(page.total) || 0,
  };
}

// ---- Filters ----

export interface CatalogueFilters {
  search: string;
  status: 'all' | 'active' | 'inactive';
  billing: 'all' | BillingType;
}

export const NO_FILTERS: CatalogueFilters = { search: '', status: 'all', billing: 'all' };

export function hasFilters(filters: CatalogueFilters): boolean {
  return filters.search !== '' || filters.status !== 'all' || filters.billing !== 'all';
}

// ---- Figures ----

export interface CurrencyFigure {
  currency: string;
  count: number;
  total: number;
  average: number;
}

/**
 * Sum and average of the entry prices, one figure per currency: rand and dollar prices are never
 * added together. Prices that are not numbers count as 0, as they would on an invoice line.
 */
export function priceFiguresByCurrency(entries: CatalogueEntry[]): CurrencyFigure[] {
  const byCurrency = new Map<string, { count: number; total: number }>();
  for (const entry of entries) {
    const currency = entry.currency || 'ZAR';
    const figure = byCurrency.get(currency) ?? { count: 0, total: 0 };
    const price = Number.parseFloat(entry.price);
    figure.count += 1;
    figure.total += Number.isFinite(price) ? price : 0;
    byCurrency.set(currency, figure);
  }
  return [...byCurrency.entries()].map(([currency, { count, total }]) => ({
    currency,
    count,
    total: Math.round(total * 100) / 100,
    average: count ? Math.round((total / count) * 100) / 100 : 0,
  }));
}

// ---- Request bodies ----

export interface EntryForm {
  name: string;
  description: string;
  price: string;
  currency: string;
  billing_type: BillingType;
  billing_period: string;
  group_id: string;
  use_new_category: boolean;
  new_category: string;
  sku: string;
  is_active: boolean;
}

export const EMPTY_ENTRY_FORM: EntryForm = {
  name: '',
  description: '',
  price: '',
  currency: 'ZAR',
  billing_type: 'one_off',
  billing_period: 'monthly',
  group_id: '',
  use_new_category: false,
  new_category: '',
  sku: '',
  is_active: true,
};

export function entryFormFrom(entry: CatalogueEntry): EntryForm {
  return {
    name: entry.name,
    description: entry.description,
    price: entry.price,
    currency: entry.currency || 'ZAR',
    billing_type: entry.billing_type || 'one_off',
    billing_period: entry.billing_period || 'monthly',
    group_id: entry.group_id === null ? '' : String(entry.group_id),
    use_new_category: false,
    new_category: '',
    sku: entry.sku,
    is_active: entry.is_active,
  };
}

/** The message that refuses a typed unit price, or null (an empty price counts as 0). */
export function priceRefusal(text: string): string | null {
  if (text.trim() === '') return null;
  const price = readDecimal(text);
  if (price === null) return 'Enter the price as a number';
  return price < 0 ? 'The price cannot be negative' : null;
}

/** The product body the service takes for a create (`creating`) or an update. */
export function buildEntryBody(form: EntryForm, creating: boolean): Record<string, unknown> {
  const price = decimalText(form.price);
  const body: Record<string, unknown> = {
    name: form.name.trim(),
    description: form.description.trim(),
    unit_price: price ?? '0',
    currency: form.currency || 'ZAR',
    billing_type: form.billing_type,
    is_active: form.is_active ? 1 : 0,
  };
  const sku = form.sku.trim();
  if (sku) body.sku = sku;
  if (form.billing_type === 'recurring') body.billing_period = form.billing_period || 'monthly';
  if (form.use_new_category && form.new_category.trim() !== '') {
    body.category = form.new_category.trim();
  } else if (form.group_id !== '') {
    const id = Number(form.group_id);
    if (Number.isFinite(id) && /^\s*\d+\s*$/.test(form.group_id)) body.category_id = id;
    else if (!(creating && form.group_id.toLowerCase() === 'null')) body.category = form.group_id;
  }
  return body;
}

/** "Recurring / monthly", "Recurring / -" or "Once-off". */
export function billingLabel(entry: CatalogueEntry): string {
  return entry.billing_type === 'recurring' ? `Recurring / ${entry.billing_period || '-'}` : 'Once-off';
}

/** Groups in list order, each with its filtered entries; the entries without a group come apart. */
export function groupSections(groups: ServiceGroup[], entries: CatalogueEntry[]) {
  const known = new Set(groups.map((group) => group.id));
  const sections = groups.map((group) => ({ group, entries: entries.filter((entry) => entry.group_id === group.id) }));
  const ungrouped = entries.filter((entry) => entry.group_id === null || !known.has(entry.group_id));
  return { sections, ungrouped };
}
