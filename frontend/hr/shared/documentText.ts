/**
 * Text rules of HR documents: reading the details text, filling bracketed placeholders from the
 * business and the person, and turning drafted plain text into HTML. Every value put into HTML
 * is escaped here; the result is still sanitised before anything shows it.
 */

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;');
}

/**
 * The details text as named details: a JSON object as it is; otherwise each line holding a colon
 * gives one detail (name before the first colon, value after it, both trimmed).
 */
export function parseDetails(text: string): Record<string, unknown> {
  const trimmed = text.trim();
  if (!trimmed) return {};
  try {
    const parsed: unknown = JSON.parse(trimmed);
    if (typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed)) return parsed as Record<string, unknown>;
  } catch {
    // not JSON: read it as lines
  }
  const details: Record<string, unknown> = {};
  for (const line of trimmed.split('\n')) {
    const at = line.indexOf(':');
    if (at < 0) continue;
    const name = line.slice(0, at).trim();
    if (!name) continue;
    details[name] = line.slice(at + 1).trim();
  }
  return details;
}

// Words of a type key written as capitals: "nda" is an NDA, never an "Nda".
const ACRONYMS = new Set(['nda', 'sla', 'uif', 'paye', 'vat', 'hr', 'popia']);

/** "warning_letter" -> "Warning Letter"; "nda" -> "NDA". */
export function titleFromKey(key: string): string {
  return key
    .split('_')
    .filter(Boolean)
    .map((word) => (ACRONYMS.has(word.toLowerCase()) ? word.toUpperCase() : word.charAt(0).toUpperCase() + word.slice(1)))
    .join(' ');
}

/** The business as the placeholders read it (a portfolio reply, any of its field spellings). */
export interface CompanyFacts {
  name?: unknown;
  trading_name?: unknown;
  [key: string]: unknown;
}

/** The person a document is issued to, from their own record. */
export interface PersonFacts {
  first_name?: string;
  last_name?: string;
  email?: string;
  phone?: string;
  address?: string;
  id_number?: string;
  employee_number?: string;
  position?: string;
  department?: string;
  start_date?: string;
  salary?: string;
}

const text = (value: unknown): string =>
  typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : '';
const first = (record: CompanyFacts, ...keys: string[]): string => {
  for (const key of keys) {
    const value = text(record[key]);
    if (value) return value;
  }
  return '';
};

export function longDate(date: Date): string {
  return date.toLocaleDateString('en-ZA', { day: 'numeric', month: 'long', year: 'numeric' });
}

/** A stored calendar date (YYYY-MM-DD) as a long date; other text unchanged. */
function longCalendarDate(value: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  return match ? longDate(new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]))) : value;
}

export function companyAddressLine(company: CompanyFacts): string {
  const parts = [
    first(company, 'address', 'physical_address', 'address_street'),
    first(company, 'city', 'address_city'),
    first(company, 'province', 'state', 'address_province'),
    first(company, 'postal_code', 'zip_code', 'address_postal_code'),
    first(company, 'country', 'address_country') || 'South Africa',
  ];
  return parts.filter(Boolean).join(', ');
}

export interface PlaceholderContext {
  company: CompanyFacts;
  person?: PersonFacts | null;
  today?: Date;
  /** The text is HTML: inserted values are escaped and line breaks become <br>. */
  html?: boolean;
}

/** The person's value for a placeholder (its text in lower case), or undefined when none applies. */
function personValue(inner: string, person: PersonFacts): string | undefined {
  const name = [person.first_name, person.last_name].filter((part) => part && part.trim()).join(' ');
  const rules: [boolean, string | undefined][] = [
    [inner.includes('first name'), person.first_name],
    [inner.includes('last name'), person.last_name],
    [/(employee|full|client|employee's) name/.test(inner) || inner === 'name', name],
    [inner.includes('start date'), person.start_date ? longCalendarDate(person.start_date) : undefined],
    [inner.includes('id number'), person.id_number],
    [inner.includes('employee id') || inner.includes('employee number'), person.employee_number],
    [inner.includes('position') || inner.includes('job title'), person.position],
    [inner.includes('department'), person.department],
    [inner.includes('salary'), person.salary],
  ];
  const notCompany = !inner.includes('company') && !inner.includes('signatory');
  rules.push([notCompany && inner.includes('email'), person.email]);
  rules.push([notCompany && inner.includes('phone'), person.phone]);
  rules.push([notCompany && inner.includes('address'), person.address]);
  for (const [applies, value] of rules) if (applies) return value && value.trim() ? value.trim() : undefined;
  return undefined;
}

/**
 * Fills each placeholder (a bracketed text on one line) once. The person's own fields come first
 * ("[Start Date]" is their start date and stays a placeholder without one, never today's date);
 * then the business's letterhead, address, today's date, contact information and signatory details.
 */
export function fillDocumentPlaceholders(source: string, context: PlaceholderContext): string {
  const { company, person, html = false } = context;
  const today = context.today ?? new Date();
  const put = (value: string) => (html ? escapeHtml(value).replace(/\n/g, '<br>') : value);
  const businessName = first(company, 'name', 'trading_name') || 'Company Name';
  const addressLine = companyAddressLine(company);
  const email = first(company, 'email', 'contact_email');
  const phone = first(company, 'phone', 'contact_phone', 'phone_number');

  return source.replace(/\[[^[\]\n]*\]/g, (placeholder) => {
    const inner = placeholder.slice(1, -1).toLowerCase();
    if (person) {
      const value = personValue(inner, person);
      if (value !== undefined) return put(value);
      if (inner.includes('start date')) return placeholder;
    }
    if (inner.includes('letterhead') || /^(company|business|employer)('s)? name$/.test(inner)) return put(businessName);
    if (inner.includes('company address')) return addressLine ? put(addressLine) : '[Company Address]';
    if (inner.includes('address')) return addressLine ? put(addressLine) : '[Address]';
    if (inner.includes('date')) return put(longDate(today));
    if (inner.includes('contact information')) {
      const contact = [email, phone].filter(Boolean).join('\n');
      return contact ? put(contact) : '[Contact Information]';
    }
    if (inner === 'signatory email') return email ? put(email) : placeholder;
    if (inner === 'signatory phone') return phone ? put(phone) : placeholder;
    return placeholder;
  });
}

const bold = (html: string) => html.replace(/\*\*(.+?)\*\*/g, '<strong>$1</strong>');

/** A template body after filling: text between double asterisks in bold. */
export function boldMarks(html: string): string {
  return bold(html);
}

function blocks(text: string): string[] {
  return text
    .replace(/\r\n?/g, '\n')
    .split(/\n[ \t]*\n/)
    .map((block) => block.trim())
    .filter(Boolean);
}

const lines = (block: string) =>
  block
    .split('\n')
    .map((line) => line.trim())
    .filter(Boolean)
    .join('<br>');

/** Drafted letter text as HTML: "Subject:" blocks in bold, "---" rules, paragraphs, **bold**. */
export function letterTextToHtml(text: string): string {
  return blocks(text)
    .map((block) => {
      if (block.startsWith('---')) return '<hr>';
      const body = bold(lines(escapeHtml(block)));
      return block.startsWith('Subject:') ? `<p><strong>${body}</strong></p>` : `<p>${body}</p>`;
    })
    .join('\n');
}

/** Drafted template text as HTML: "#" headings (at most level 3), rules, paragraphs, bold and italic. */
export function generatedTextToHtml(text: string): string {
  const emphasis = (html: string) => bold(html).replace(/\*(.+?)\*/g, '<em>$1</em>');
  return blocks(text)
    .map((block) => {
      if (block === '---' || block === '***') return '<hr>';
      const heading = /^(#+)\s+([\s\S]*)$/.exec(block);
      if (heading) {
        const level = Math.min(heading[1].length, 3);
        return `<h${level}>${emphasis(escapeHtml(heading[2].trim()))}</h${level}>`;
      }
      return `<p>${emphasis(lines(escapeHtml(block)))}</p>`;
    })
    .join('\n');
}
