import { useState } from 'react';
import { Plus, Trash2 } from 'lucide-react';
import { formatMoney } from '@/core/lib/money';
import { Button, Card, CardContent, CardHeader, CardTitle, DecimalInput, Field, Input, Textarea } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import ClientCreateDialog from '@/sales/clients/ClientCreateDialog';
import ClientPicker from '@/sales/clients/ClientPicker';
import BillToBlock from './BillToBlock';
import { AMOUNT_RULE, emptyEditItem, PRICE_RULE, QUANTITY_RULE, recompute, type EditForm, type EditItem } from './invoiceForms';
import { dueDateAfterIssueChange } from './invoiceRules';
import { useClientList, useSalesVatCodes } from './useEditorLists';

// Only draft and sent are chosen by hand: "pending" and "paid" follow from payments and
// "overdue" from the due date. The stored status is shown when it is one of those.
const CHOSEN_STATUSES = ['draft', 'sent'];

/** The edit mode of the details view. `locked`: a paid invoice, only notes and terms change. */
export default function InvoiceEditForm({
  portfolioId,
  form,
  locked,
  onChange,
}: {
  portfolioId: string | number;
  form: EditForm;
  locked: boolean;
  onChange: (form: EditForm) => void;
}) {
  const clients = useClientList(portfolioId);
  const vatCodes = useSalesVatCodes(portfolioId);
  const [adding, setAdding] = useState(false);
  const client = clients.clients.find((c) => String(c.id) === form.client_id);
  const money = (value: unknown) => formatMoney(value, form.currency);
  const set = (patch: Partial<EditForm>) => onChange({ ...form, ...patch });
  const setAndRecompute = (patch: Partial<EditForm>) => onChange(recompute({ ...form, ...patch }));
  const setItem = (index: number, patch: Partial<EditItem>) =>
    setAndRecompute({ items: form.items.map((item, i) => (i === index ? { ...item, ...patch } : item)) });

  return (
    <>
      <Card>
        <CardHeader>
          <CardTitle>Invoice Information</CardTitle>
        </CardHeader>
        <CardContent className="grid gap-4 md:grid-cols-2">
          <Field label="Invoice Number" htmlFor="edit-number">
            <Input id="edit-number" readOnly value={form.invoice_number} />
            <p className="text-xs text-muted-foreground">Invoice number is read-only</p>
          </Field>
          <Field label="Status" htmlFor="edit-status">
            <Select id="edit-status" disabled={locked} value={form.status} onChange={(e) => set({ status: e.target.value })}>
              {(CHOSEN_STATUSES.includes(form.status) ? CHOSEN_STATUSES : [...CHOSEN_STATUSES, form.status]).map((status) => (
                <option key={status} value={status} disabled={!CHOSEN_STATUSES.includes(status)}>
                  {status.charAt(0).toUpperCase() + status.slice(1)}
                </option>
              ))}
            </Select>
          </Field>
          <Field label="Issue Date" htmlFor="edit-issue">
            <Input
              id="edit-issue"
              type="date"
              disabled={locked}
              value={form.issue_date}
              onChange={(e) =>
                set({ issue_date: e.target.value, due_date: dueDateAfterIssueChange(e.target.value, form.due_date) })
              }
            />
          </Field>
          <Field label="Due Date" htmlFor="edit-due">
            <Input
              id="edit-due"
              type="date"
              disabled={locked}
              value={form.due_date}
              onChange={(e) => set({ due_date: e.target.value })}
            />
          </Field>
          <Field label="Terms" htmlFor="edit-terms">
            <Input id="edit-terms" placeholder="Net 7 days" value={form.terms} onChange={(e) => set({ terms: e.target.value })} />
          </Field>
          <Field label="Notes" htmlFor="edit-notes">
            <Textarea
              id="edit-notes"
              rows={3}
              placeholder="Additional notes or instructions"
              value={form.notes}
              onChange={(e) => set({ notes: e.target.value })}
            />
          </Field>
        </CardContent>
      </Card>

      <Card>
        <CardHeader className="flex-row items-center justify-between">
          <CardTitle>Invoice Items</CardTitle>
          <Button variant="outline" size="sm" disabled={locked} onClick={() => set({ items: [...form.items, emptyEditItem()] })}>
            <Plus className="h-4 w-4" aria-hidden="true" /> Add Item
          </Button>
        </CardHeader>
        <CardContent className="space-y-3">
          {form.items.map((item, index) => (
            <div key={item.key} className="grid gap-2 md:grid-cols-12" data-testid={`edit-line-${index + 1}`}>
              <Field
                label="Description"
                htmlFor={`edit-desc-${item.key}`}
                className={vatCodes.length > 0 ? 'md:col-span-3' : 'md:col-span-5'}
              >
                <Input
                  id={`edit-desc-${item.key}`}
                  disabled={locked}
                  placeholder="Item description"
                  value={item.description}
                  onChange={(e) => setItem(index, { description: e.target.value })}
                />
              </Field>
              <Field label="Quantity" htmlFor={`edit-qty-${item.key}`} className="md:col-span-2">
                <DecimalInput
                  id={`edit-qty-${item.key}`}
                  disabled={locked}
                  rule={QUANTITY_RULE}
                  value={item.quantity}
                  onChange={(text) => setItem(index, { quantity: text })}
                />
              </Field>
              <Field label="Unit Price" htmlFor={`edit-price-${item.key}`} className="md:col-span-2">
                <DecimalInput
                  id={`edit-price-${item.key}`}
                  disabled={locked}
                  rule={PRICE_RULE}
                  value={item.unit_price}
                  onChange={(text) => setItem(index, { unit_price: text })}
                />
              </Field>
              {vatCodes.length > 0 ? (
                <Field label="VAT code" htmlFor={`edit-vat-${item.key}`} className="md:col-span-2">
                  <Select
                    id={`edit-vat-${item.key}`}
                    disabled={locked}
                    value={item.vat_code ?? ''}
                    onChange={(e) => {
                      const chosen = vatCodes.find((c) => c.code === e.target.value);
                      setItem(index, { vat_code: chosen?.code, vat_rate: chosen?.rate });
                    }}
                  >
                    <option value="">Default</option>
                    {vatCodes.map((c) => (
                      <option key={c.code} value={c.code}>
                        {c.code} ({c.rate}%)
                      </option>
                    ))}
                  </Select>
                </Field>
              ) : null}
              <div className="space-y-1.5 md:col-span-2">
                <p className="text-sm font-medium leading-none">Total</p>
                <p className="flex h-10 items-center text-sm">{money(item.total_price)}</p>
              </div>
              <div className="flex items-end md:col-span-1">
                <Button
                  variant="ghost"
                  size="icon"
                  disabled={locked}
                  aria-label={`Remove item ${index + 1}`}
                  onClick={() => setAndRecompute({ items: form.items.filter((_, i) => i !== index) })}
                >
                  <Trash2 className="h-4 w-4" aria-hidden="true" />
                </Button>
              </div>
            </div>
          ))}
        </CardContent>
      </Card>

      <Card>
        <CardHeader>
          <CardTitle>Client</CardTitle>
        </CardHeader>
        <CardContent className="space-y-3">
          {!locked ? (
            <div className="flex gap-2">
              <ClientPicker
                value={form.client_id || undefined}
                placeholder="Select a client"
                label="Select Client"
                onChange={(id) => set({ client_id: id })}
              />
              <Button variant="outline" onClick={() => setAdding(true)}>
                <Plus className="h-4 w-4" aria-hidden="true" /> New Client
              </Button>
            </div>
          ) : null}
          <p className="text-sm text-muted-foreground">Bill To</p>
          <BillToBlock client={client} />
        </CardContent>
      </Card>

      <Card>
        <CardHeader>
          <CardTitle>Invoice Totals</CardTitle>
        </CardHeader>
        <CardContent className="space-y-3 text-sm">
          <div className="grid gap-3 sm:grid-cols-2">
            <Field label="Tax Rate (%)" htmlFor="edit-tax">
              <DecimalInput
                id="edit-tax"
                disabled={locked}
                rule={{ max: 100, decimals: 2 }}
                value={form.tax_rate}
                onChange={(text) => setAndRecompute({ tax_rate: text })}
              />
            </Field>
            <Field label="Discount Amount" htmlFor="edit-discount">
              <DecimalInput
                id="edit-discount"
                disabled={locked}
                rule={AMOUNT_RULE}
                value={form.discount_amount}
                onChange={(text) => setAndRecompute({ discount_amount: text })}
              />
            </Field>
          </div>
          <dl className="space-y-1" data-testid="edit-totals">
            <div className="flex justify-between">
              <dt>Subtotal:</dt>
              <dd>{money(form.subtotal)}</dd>
            </div>
            <div className="flex justify-between">
              <dt>Tax ({form.tax_rate || 0}%):</dt>
              <dd>{money(form.tax_amount)}</dd>
            </div>
            <div className="flex justify-between font-semibold">
              <dt>Total:</dt>
              <dd>{money(form.total_amount)}</dd>
            </div>
          </dl>
        </CardContent>
      </Card>
      <ClientCreateDialog
        open={adding}
        onClose={() => setAdding(false)}
        onAdd={(added) => set({ client_id: String(added.id) })}
      />
    </>
  );
}
