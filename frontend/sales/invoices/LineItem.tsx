import { Trash2 } from 'lucide-react';
import { formatMoney } from '@/core/lib/money';
import { Badge } from '@/core/ui/Feedback';
import { Button, DecimalInput, Input, Label } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import type { CatalogueEntry } from '@/sales/catalogue/catalogueRules';
import { PRICE_RULE, QUANTITY_RULE, type EditorLine } from './invoiceForms';
import { lineTotal } from './invoiceRules';
import ServicePicker from './ServicePicker';
import type { SalesVatCode } from './useEditorLists';

/** One line of the new-invoice editor: description with its service link, quantity, price, total. */
export default function LineItem({
  line,
  index,
  currency,
  entries,
  entriesLoading,
  vatCodes = [],
  canRemove,
  error,
  onChange,
  onRemove,
  onOpenServices,
}: {
  line: EditorLine;
  index: number;
  currency: string;
  entries: CatalogueEntry[];
  entriesLoading: boolean;
  vatCodes?: SalesVatCode[];
  canRemove: boolean;
  error?: boolean;
  onChange: (line: EditorLine) => void;
  onRemove: () => void;
  onOpenServices: () => void;
}) {
  const id = `line-${line.key}`;
  const linked = entries.find(
    (entry) => line.service_id !== null && line.service_id !== undefined && entry.id === line.service_id,
  );
  return (
    <div className="grid gap-3 rounded-md border border-border p-3 md:grid-cols-12" data-testid={`line-${index + 1}`}>
      <div className={`space-y-1.5 ${vatCodes.length > 0 ? 'md:col-span-3' : 'md:col-span-5'}`}>
        <Label htmlFor={`${id}-description`}>Description / Service</Label>
        <div className="flex gap-2">
          <Input
            id={`${id}-description`}
            placeholder="Item description"
            required
            aria-invalid={error ? true : undefined}
            value={line.description}
            onChange={(event) => onChange({ ...line, description: event.target.value })}
          />
          <ServicePicker
            entries={entries}
            loading={entriesLoading}
            serviceId={line.service_id}
            label={`Choose service for item ${index + 1}`}
            onOpen={onOpenServices}
            onLink={(entry) => onChange({ ...line, service_id: entry.id, description: entry.name, unit_price: entry.price })}
            onUnlink={() => onChange({ ...line, service_id: null })}
          />
        </div>
        {linked ? (
          <p className="flex items-center gap-2 text-xs text-muted-foreground">
            <Badge tone="primary">Linked</Badge> {linked.description}
          </p>
        ) : null}
      </div>
      <div className="space-y-1.5 md:col-span-2">
        <Label htmlFor={`${id}-quantity`}>Quantity</Label>
        <DecimalInput
          id={`${id}-quantity`}
          rule={QUANTITY_RULE}
          value={line.quantity}
          onChange={(text) => onChange({ ...line, quantity: text })}
        />
      </div>
      <div className="space-y-1.5 md:col-span-2">
        <Label htmlFor={`${id}-price`}>Unit Price</Label>
        <DecimalInput
          id={`${id}-price`}
          rule={PRICE_RULE}
          placeholder="0.00"
          value={line.unit_price}
          onChange={(text) => onChange({ ...line, unit_price: text })}
        />
      </div>
      {vatCodes.length > 0 ? (
        <div className="space-y-1.5 md:col-span-2">
          <Label htmlFor={`${id}-vat`}>VAT code</Label>
          <Select
            id={`${id}-vat`}
            value={line.vat_code ?? ''}
            onChange={(event) => {
              const chosen = vatCodes.find((c) => c.code === event.target.value);
              onChange({ ...line, vat_code: chosen?.code, vat_rate: chosen?.rate });
            }}
          >
            <option value="">Default</option>
            {vatCodes.map((c) => (
              <option key={c.code} value={c.code}>
                {c.code} ({c.rate}%)
              </option>
            ))}
          </Select>
        </div>
      ) : null}
      <div className="space-y-1.5 md:col-span-2">
        <p className="text-sm font-medium leading-none">Total</p>
        <p className="flex h-10 items-center text-sm">{formatMoney(lineTotal(line), currency)}</p>
      </div>
      <div className="flex items-end md:col-span-1">
        <Button variant="ghost" size="icon" aria-label={`Remove item ${index + 1}`} disabled={!canRemove} onClick={onRemove}>
          <Trash2 className="h-4 w-4" aria-hidden="true" />
        </Button>
      </div>
    </div>
  );
}
