/**
 * Every report as CSV rows of (section, figure, value): nested figures are named by their path
 * ("invoices", "by_status.paid.amount"), list entries by their position ("top_clients.1.name").
 * Money stays the service's decimal text, so a spreadsheet adds it up exactly.
 */
import { isObject, type Json } from '@/core/lib/reply';

function flatten(prefix: string, value: unknown, out: [string, string][]): void {
  if (Array.isArray(value)) {
    value.forEach((item, index) => flatten(prefix ? `${prefix}.${index + 1}` : String(index + 1), item, out));
  } else if (isObject(value)) {
    for (const [key, inner] of Object.entries(value)) flatten(prefix ? `${prefix}.${key}` : key, inner, out);
  } else if (value !== null && value !== undefined) {
    out.push([prefix, String(value)]);
  }
}

export function reportCsvRows(report: Json): string[][] {
  const rows: string[][] = [['Section', 'Figure', 'Value']];
  const sections = isObject(report.sections) ? report.sections : {};
  for (const [name, section] of Object.entries(sections)) {
    const figures: [string, string][] = [];
    flatten('', section, figures);
    for (const [figure, value] of figures) rows.push([name, figure, value]);
  }
  return rows;
}
