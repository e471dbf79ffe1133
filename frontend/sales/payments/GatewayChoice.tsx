import { Badge } from '@/core/ui/Feedback';
import { Button } from '@/core/ui';
import { flag, gatewayKindLabel, type Gateway } from './paymentRules';

/** One tile per gateway; inactive gateways are shown but cannot be chosen. */
export default function GatewayChoice({
  gateways,
  selectedId,
  onSelect,
}: {
  gateways: Gateway[];
  selectedId: number | undefined;
  onSelect: (gateway: Gateway) => void;
}) {
  return (
    <ul className="space-y-2" aria-label="Payment gateways">
      {gateways.map((gateway) => {
        const active = flag(gateway.is_active);
        const chosen = gateway.id === selectedId;
        return (
          <li key={gateway.id} className="flex items-center justify-between gap-2 rounded-md border border-border p-3 text-sm">
            <div>
              <p className="font-medium">
                {gateway.gateway_name || gatewayKindLabel(gateway.gateway_type)}{' '}
                {flag(gateway.is_default) ? <Badge tone="primary">Default</Badge> : null}
              </p>
              <p className="text-muted-foreground">
                {gatewayKindLabel(gateway.gateway_type)} · {flag(gateway.test_mode) ? 'Test' : 'Live'} ·{' '}
                {active ? 'Active' : 'Inactive'}
              </p>
            </div>
            <Button
              size="sm"
              variant={chosen ? 'primary' : 'outline'}
              aria-pressed={chosen}
              disabled={!active}
              onClick={() => onSelect(gateway)}
            >
              {chosen ? 'Selected' : `Select ${gatewayKindLabel(gateway.gateway_type)}`}
            </Button>
          </li>
        );
      })}
    </ul>
  );
}
