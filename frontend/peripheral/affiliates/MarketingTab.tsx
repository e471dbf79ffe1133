import { useState } from 'react';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Field, Input } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { MARKETING_PICTURES, affiliateLinkUrl, marketingUrl, type AffiliateLink, type Campaign } from './affiliateRules';
import { copyLink, downloadPicture } from './share';

const CAMPAIGN_FIELDS = [
  ['utm_source', 'e.g. facebook'],
  ['utm_medium', 'e.g. social'],
  ['utm_campaign', 'e.g. launch'],
] as const;

export function MarketingTab({
  links,
  selectedCode,
  onSelectCode,
  linkBase,
  assetHost,
}: {
  links: AffiliateLink[];
  selectedCode: string;
  onSelectCode: (code: string) => void;
  linkBase: string;
  assetHost: string;
}) {
  const [campaign, setCampaign] = useState<Campaign>({});
  const link = links.find((l) => l.code === selectedCode) ?? links[0];
  const generated = link ? affiliateLinkUrl(link.code, link.destination_url, campaign, linkBase) : '';

  return (
    <div className="space-y-4">
      <Card>
        <CardHeader>
          <CardTitle>Marketing Materials</CardTitle>
          <CardDescription>Downloadable marketing assets you can share with partners and social channels.</CardDescription>
        </CardHeader>
        <CardContent>
          <ul className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
            {MARKETING_PICTURES.map((name) => {
              const url = marketingUrl(assetHost, name);
              return (
                <li key={name} className="space-y-2 rounded-md border border-border p-3">
                  <img
                    src={url}
                    alt={name.replace(/\.(svg|jpg)$/, '')}
                    className="aspect-video w-full rounded bg-muted object-cover"
                    loading="lazy"
                  />
                  <p className="text-sm font-medium">{name}</p>
                  <div className="flex flex-wrap gap-2">
                    <Button
                      size="sm"
                      variant="outline"
                      onClick={() => window.open(url, '_blank', 'noopener')}
                      aria-label={`Open ${name}`}
                    >
                      Open
                    </Button>
                    <Button size="sm" variant="outline" onClick={() => downloadPicture(url)} aria-label={`Download ${name}`}>
                      Download
                    </Button>
                    <Button size="sm" variant="outline" onClick={() => copyLink(url)} aria-label={`Copy link of ${name}`}>
                      Copy link
                    </Button>
                  </div>
                </li>
              );
            })}
          </ul>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Build a shareable link</CardTitle>
        </CardHeader>
        <CardContent>
          {links.length === 0 ? (
            <p className="text-sm text-muted-foreground">
              No links yet. Create one from the Links tab to start generating marketing URLs.
            </p>
          ) : (
            <div className="grid gap-4 md:grid-cols-2">
              <Field label="Link code" htmlFor="builder-code">
                <Select id="builder-code" value={link?.code ?? ''} onChange={(e) => onSelectCode(e.target.value)}>
                  <option value="" disabled>
                    Select code
                  </option>
                  {links.map((l) => (
                    <option key={l.code} value={l.code}>
                      {l.code}
                    </option>
                  ))}
                </Select>
              </Field>
              {CAMPAIGN_FIELDS.map(([key, hint]) => (
                <Field key={key} label={key} htmlFor={`builder-${key}`}>
                  <Input
                    id={`builder-${key}`}
                    placeholder={hint}
                    value={campaign[key] ?? ''}
                    onChange={(e) => setCampaign((c) => ({ ...c, [key]: e.target.value }))}
                  />
                </Field>
              ))}
              <Field label="Generated link" htmlFor="builder-result" className="md:col-span-2">
                <div className="flex gap-2">
                  <Input id="builder-result" readOnly value={generated} />
                  <Button variant="outline" onClick={() => copyLink(generated)}>
                    Copy
                  </Button>
                </div>
              </Field>
            </div>
          )}
        </CardContent>
      </Card>
    </div>
  );
}
