// The editors' forms: a new invoice's lines and body, and an existing invoice's edit form.
import { decimalProblem, decimalText, toAmount, type DecimalRule } from '@/core/lib/money';
import { documentTotals, lineTotal, roundCents, type Invoice, type InvoiceItem } from './invoiceRules';

// ---- New invoice ----

export interface EditorLine {
  key: number;
  description: string;
  /** Quantity and price exactly as typed ("1,5"); read when saving. */
  quantity: string;
  unit_price: string;
  /** Absent until the line is linked to a catalogue service; null after unlinking. */
  service_id?: number | null;
  /** The line's VAT code and its rate for the preview; absent: the service's default. */
  vat_code?: string;
  vat_rate?: number;
}

let nextKey = 1;
export function emptyLine(): EditorLine {
  return { key: nextKey++, description: '', quantity: '1', unit_price: '' };
}

/** Quantities: more than zero, up to three decimals (1,5 hours). */
export const QUANTITY_RULE: DecimalRule = { min: 0, aboveMin: true, decimals: 3, required: true };
/** Unit prices: zero or more, up to four decimals. */
export const PRICE_RULE: DecimalRule = { min: 0, decimals: 4 };
/** Discounts and amounts: zero or more, cents. */
export const AMOUNT_RULE: DecimalRule = { min: 0, decimals: 2 };

/** Typed text as the service reads it ("1,5" → "1.5"); empty or unreadable text gives `fallback`. */
export function sentDecimal(text: string, fallback = '0'): string {
  return decimalText(text) ?? fallback;
}

const hasText = (text: string | undefined) => (text ?? '').trim() !== '';

/**
 * Why the lines cannot be saved, or null. A priced line without a description would otherwise
 * vanish from the invoice while its amount still showed in the preview.
 */
export function lineProblems(
  lines: readonly { description?: string; quantity: number | string; unit_price: number | string }[],
  taxPercent: number | string,
  discount: number | string,
): string | null {
  for (const [index, line] of lines.entries()) {
    if (!hasText(line.description) && toAmount(line.unit_price) === 0) continue;
    const quantity = decimalProblem(String(line.quantity), QUANTITY_RULE);
    if (quantity) return `Quantity of item ${index + 1}: ${quantity}`;
    const price = decimalProblem(String(line.unit_price), PRICE_RULE);
    if (price) return `Unit price of item ${index + 1}: ${price}`;
  }
  const discountProblem = decimalProblem(String(discount), AMOUNT_RULE);
  if (discountProblem) return `Discount: ${discountProblem}`;
  const unnamed = lines.findIndex((line) => !hasText(line.description) && lineTotal(line) !== 0);
  if (unnamed >= 0) return `Enter a description for item ${unnamed + 1}.`;
  const named = lines.filter((line) => hasText(line.description));
  if (named.length === 0) return 'Add at least one item with a description.';
  if (documentTotals(named, taxPercent, discount).total < 0) return 'The discount cannot be more than the invoice total.';
  return null;
}

export interface CreateForm {
  client_id: string;
  invoice_number: string;
  issue_date: string;
  due_date: string;
  tax_rate: number;
  discount_amount: string;
  currency: string;
  notes: string;
  terms: string;
  lines: EditorLine[];
  prices_include_vat?: boolean;
}

/**
 * The create body: the described lines only, no totals (the service computes them). Without a
 * typed number the service takes the next of the business's series (`proposed` is only shown).
 */
export function createBody(form: CreateForm, proposed = ''): Record<string, unknown> {
  const typed = form.invoice_number.trim();
  return {
    client_id: Number(form.client_id),
    ...(typed !== '' && typed !== proposed ? { invoice_number: typed } : {}),
    issue_date: form.issue_date,
    due_date: form.due_date,
    tax_rate: form.tax_rate,
    discount_amount: sentDecimal(form.discount_amount),
    currency: form.currency,
    notes: form.notes,
    terms: form.terms,
    ...(form.prices_include_vat ? { prices_include_vat: true } : {}),
    items: form.lines
      .filter((line) => hasText(line.description))
      .map((line) => ({
        description: line.description.trim(),
        quantity: sentDecimal(line.quantity, '1'),
        unit_price: sentDecimal(line.unit_price),
        ...(line.service_id !== undefined ? { service_id: line.service_id } : {}),
        ...(line.vat_code ? { vat_code: line.vat_code } : {}),
      })),
  };
}

// ---- Editing a stored invoice ----

export interface EditItem {
  key: number;
  id?: number;
  description: string;
  quantity: string;
  unit_price: string;
  total_price: string;
  service_id?: number | string | null;
  /** Kept from the stored line: its code is sent back, its rate drives the recomputed VAT. */
  vat_code?: string;
  vat_rate?: number;
}

export interface EditForm {
  client_id: string;
  invoice_number: string;
  status: string;
  issue_date: string;
  due_date: string;
  subtotal: string;
  tax_rate: string;
  tax_amount: string;
  discount_amount: string;
  total_amount: string;
  currency: string;
  notes: string;
  terms: string;
  items: EditItem[];
  prices_include_vat?: boolean;
}

const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));
const fixed = (value: number) => roundCents(value).toFixed(2);

/** The form an edit starts from; the invoice keeps its own currency and its stored status. */
export function editFormFrom(invoice: Invoice): EditForm {
  return {
    client_id: text(invoice.client_id),
    invoice_number: text(invoice.invoice_number),
    status: text(invoice.stored_status ?? invoice.status).toLowerCase(),
    issue_date: text(invoice.issue_date),
    due_date: text(invoice.due_date),
    subtotal: text(invoice.subtotal),
    tax_rate: text(invoice.tax_rate),
    tax_amount: text(invoice.tax_amount),
    discount_amount: text(invoice.discount_amount),
    total_amount: text(invoice.total_amount),
    currency: text(invoice.currency) || 'ZAR',
    notes: text(invoice.notes),
    terms: text(invoice.terms),
    prices_include_vat: invoice.prices_include_vat,
    items: (invoice.items ?? []).map((item: InvoiceItem) => ({
      key: nextKey++,
      id: item.id,
      description: text(item.description),
      quantity: text(item.quantity),
      unit_price: text(item.unit_price),
      total_price: text(item.total_price),
      service_id: item.service_id ?? null,
      ...(item.vat_code ? { vat_code: item.vat_code, vat_rate: item.vat_rate } : {}),
    })),
  };
}

export function emptyEditItem(): EditItem {
  return { key: nextKey++, description: '', quantity: '1.00', unit_price: '0.00', total_price: '0.00' };
}

/** Line totals from quantity × price, then the document totals as the service computes them. */
export function recompute(form: EditForm): EditForm {
  const items = form.items.map((item) => ({ ...item, total_price: fixed(toAmount(item.quantity) * toAmount(item.unit_price)) }));
  const t = documentTotals(items, form.tax_rate, form.discount_amount, form.prices_include_vat ?? false);
  return { ...form, items, subtotal: fixed(t.subtotal), tax_amount: fixed(t.tax), total_amount: fixed(t.total) };
}

/** Why the edit cannot be saved, or null. */
export function editProblems(form: EditForm): string | null {
  if (form.items.length === 0) return 'An invoice needs at least one item.';
  return lineProblems(form.items, form.tax_rate, form.discount_amount);
}

/**
 * The update body. A paid invoice may change only its notes and terms; the number never
 * changes and totals are the service's to compute.
 */
export function updateBody(form: EditForm, paid: boolean, version?: number): Record<string, unknown> {
  if (paid) return { notes: form.notes, terms: form.terms, version };
  return {
    version,
    client_id: form.client_id === '' ? null : Number(form.client_id),
    status: form.status,
    issue_date: form.issue_date,
    due_date: form.due_date,
    tax_rate: sentDecimal(form.tax_rate),
    discount_amount: sentDecimal(form.discount_amount),
    currency: form.currency,
    notes: form.notes,
    terms: form.terms,
    items: form.items.map((item, index) => ({
      ...(item.id !== undefined ? { id: item.id } : {}),
      description: item.description.trim(),
      quantity: sentDecimal(item.quantity, '1'),
      unit_price: sentDecimal(item.unit_price),
      service_id: item.service_id ?? null,
      ...(item.vat_code ? { vat_code: item.vat_code } : {}),
      sort_order: index,
    })),
  };
}
